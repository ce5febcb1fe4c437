#ifndef OX_COMMON_FRAMESCHEDULE_H
#define OX_COMMON_FRAMESCHEDULE_H

// The main frame's periodic work, counted down by its 100 ms timer: the
// network dialog shown at start-up is raised once after 200 ms, and the
// device view and user list are refreshed after 2 s and then every 3 s.
class oxFrameSchedule
{
public:
    static constexpr int RAISE_DELAY_MS = 200;
    static constexpr int FIRST_REFRESH_MS = 2000;
    static constexpr int REFRESH_PERIOD_MS = 3000;

    struct Due
    {
        bool raise = false;
        bool refresh = false;
    };

    void Restart()
    {
        m_RaiseDelay = RAISE_DELAY_MS;
        m_RefreshDelay = FIRST_REFRESH_MS;
    }

    // One tick after interval milliseconds.
    Due Tick(int interval)
    {
        Due due;
        if (m_RaiseDelay > 0)
        {
            if (interval < m_RaiseDelay)
                m_RaiseDelay -= interval;
            else
            {
                m_RaiseDelay = 0;
                due.raise = true;
            }
        }
        if (interval < m_RefreshDelay)
            m_RefreshDelay -= interval;
        else
        {
            m_RefreshDelay = REFRESH_PERIOD_MS;
            due.refresh = true;
        }
        return due;
    }

    int GetRaiseDelay() const { return m_RaiseDelay; }
    int GetRefreshDelay() const { return m_RefreshDelay; }

private:
    int m_RaiseDelay = RAISE_DELAY_MS;
    int m_RefreshDelay = FIRST_REFRESH_MS;
};

#endif
