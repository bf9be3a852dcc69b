#pragma once

#include "loopbackserver.h"
#include "settings.h"

// The update server played by a loopback HTTPS server: while alive, the
// test certificate is trusted and the settings point the update server's
// host at it. Both are restored however the test ends.
class LoopbackUpdateServer
{
public:
    LoopbackUpdateServer() : m_previous(settings()) {}
    ~LoopbackUpdateServer()
    {
        installSettings(m_previous);
        LoopbackServer::untrustTestCertificate();
    }
    LoopbackUpdateServer(const LoopbackUpdateServer &) = delete;
    LoopbackUpdateServer &operator=(const LoopbackUpdateServer &) = delete;

    bool start()
    {
        if (!server.start())
            return false;
        LoopbackServer::trustTestCertificate();
        Settings local;
        local.updateServer = server.host();
        installSettings(local);
        return true;
    }

    LoopbackServer server{LoopbackServer::Tls};

private:
    const Settings m_previous;
};
