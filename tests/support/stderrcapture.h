/*
 * Redirects descriptor 2 into a temporary file until Stop. Stop puts the saved descriptor back and
 * returns what was written. The destructor calls Stop, and any later call returns an empty string.
 */
#ifndef BX_TESTS_SUPPORT_STDERRCAPTURE_H
#define BX_TESTS_SUPPORT_STDERRCAPTURE_H

#include <cstdio>
#include <string>
#include <unistd.h>

namespace bxtest
{

// Everything written to file descriptor 2 between construction and Stop,
// the toolkit's own log output included.
class StderrCapture
{
public:
    StderrCapture()
    {
        // Flushing first keeps text that stdio already buffered out of the capture.
        std::fflush(stderr);
        m_File = std::tmpfile();
        m_Saved = dup(2);
        if (m_File && m_Saved >= 0)
            dup2(fileno(m_File), 2);
    }
    ~StderrCapture() { Stop(); }
    std::string Stop()
    {
        std::string text;
        if (!m_File)
            return text;
        std::fflush(stderr);
        if (m_Saved >= 0)
        {
            dup2(m_Saved, 2);
            close(m_Saved);
            m_Saved = -1;
        }
        // Writes left the file position at the end, so reading starts again from the beginning.
        std::rewind(m_File);
        char buffer[1024];
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, m_File)) > 0)
            text.append(buffer, n);
        std::fclose(m_File);
        m_File = nullptr;
        return text;
    }

private:
    std::FILE* m_File = nullptr;
    int m_Saved = -1;
};

} // namespace bxtest

#endif
