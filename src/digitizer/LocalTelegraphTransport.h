#pragma once
// Telegraph messages over local datagram sockets. The rendezvous is a folder of the user's
// own, "vespolar-telegraph" in the runtime folder: the program binds "Vespolar-<pid>" there,
// and Commanders are the sockets whose names begin with "MCTC" or "AXMB".

#include "digitizer/MultiClampManager.h"

#include <QString>

#include <memory>

class QSocketNotifier;

class LocalTelegraphTransport : public TelegraphTransport
{
public:
    // The folder of $XDG_RUNTIME_DIR (or the system's runtime location).
    LocalTelegraphTransport();
    explicit LocalTelegraphTransport(const QString &folder);
    ~LocalTelegraphTransport() override;

    QList<QString> findCommanders() override;
    int send(const QString &address, const Telegraph::Bytes &message) override;

    static QString defaultFolder();
    // False, with a line on standard error, when the folder is refused.
    bool isOpen() const { return socket >= 0; }
    QString ownAddress() const { return ownPath; }

private:
    void readPending();

    QString folder; // the rendezvous folder
    QString ownPath; // the bound socket's path; empty when none
    int socket = -1;
    std::unique_ptr<QSocketNotifier> notifier;
};
