#include <cstdio>

// The main frame does not exist yet; until it does, the program only says so.
int main()
{
    std::puts("Orvane Control: the libraries are built; the program window is not built yet.");
    return 0;
}
