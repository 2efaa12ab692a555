/*
 * Exchanges telegraph messages with other local processes through Unix datagram sockets kept in
 * one private folder. The constructor checks the folder, binds a socket named after the process id
 * and attaches a notifier; a failure on the way is reported on stderr and leaves socket unset,
 * which findCommanders and send test first. Paths returned by findCommanders serve as addresses
 * for send, while incoming datagrams travel from the event loop through readPending to deliver.
 */
#include "digitizer/LocalTelegraphTransport.h"

#include <QDir>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

void refuse(const QString &what)
{
    std::fprintf(stderr, "MultiClamp telegraphs: %s\n", what.toLocal8Bit().constData());
}

// Fills addr with path; false when it does not fit.
bool socketAddress(const QString &path, sockaddr_un &addr)
{
    const QByteArray bytes = QFile::encodeName(path);
    std::memset(&addr, 0, sizeof addr);
    addr.sun_family = AF_UNIX;
    // Equality is refused too, because the zeroed last byte must remain as terminator: with the
    // 108-byte sun_path of Linux, 107 bytes fit and 108 do not.
    if (bytes.size() >= qsizetype(sizeof addr.sun_path))
        return false;
    std::memcpy(addr.sun_path, bytes.constData(), std::size_t(bytes.size()));
    return true;
}

// Creates the folder with mode 0700 or accepts an existing one of the user's own that no one
// else may enter; otherwise the reason.
QString checkFolder(const QString &folder)
{
    const QByteArray path = QFile::encodeName(folder);
    // An existing entry is no error here, but it must still pass the checks below.
    if (::mkdir(path.constData(), 0700) != 0 && errno != EEXIST)
        return QStringLiteral("cannot create %1: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    struct stat info
    {
    };
    // lstat does not follow a symbolic link, so a link to a folder fails the S_ISDIR test.
    if (::lstat(path.constData(), &info) != 0)
        return QStringLiteral("cannot read %1: %2")
            .arg(folder, QString::fromLocal8Bit(std::strerror(errno)));
    if (!S_ISDIR(info.st_mode))
        return QStringLiteral("%1 is not a folder").arg(folder);
    if (info.st_uid != ::geteuid())
        return QStringLiteral("%1 belongs to another user").arg(folder);
    // 077 covers the group and other bits: mode 0750 leaves 050 and is refused, 0700 leaves 0.
    if ((info.st_mode & 077) != 0)
        return QStringLiteral("%1 is open to other users").arg(folder);
    // The empty string means accepted; the constructor tests for it.
    return {};
}

} // namespace

QString LocalTelegraphTransport::defaultFolder()
{
    QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        runtime = QDir::tempPath();
    return runtime + QStringLiteral("/vespolar-telegraph");
}

LocalTelegraphTransport::LocalTelegraphTransport()
    : LocalTelegraphTransport(defaultFolder())
{ }

LocalTelegraphTransport::LocalTelegraphTransport(const QString &folder)
    : folder(folder)
{
    const QString problem = checkFolder(folder);
    if (!problem.isEmpty()) {
        refuse(problem);
        return;
    }
    const QString path = folder + QStringLiteral("/Vespolar-") + QString::number(::getpid());
    sockaddr_un addr {};
    if (!socketAddress(path, addr)) {
        refuse(QStringLiteral("the path %1 is too long for a socket").arg(path));
        return;
    }
    const int fd = ::socket(AF_UNIX, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        refuse(QStringLiteral("no socket: %1").arg(QString::fromLocal8Bit(std::strerror(errno))));
        return;
    }
    // A socket of this name is left from an earlier process of the same id.
    ::unlink(addr.sun_path);
    if (::bind(fd, reinterpret_cast<const sockaddr *>(&addr), sizeof addr) != 0) {
        refuse(QStringLiteral("cannot bind %1: %2")
                   .arg(path, QString::fromLocal8Bit(std::strerror(errno))));
        ::close(fd);
        return;
    }
    // Set only after bind succeeded, so the destructor never unlinks a path this object failed to
    // bind.
    socket = fd;
    ownPath = path;
    notifier = std::make_unique<QSocketNotifier>(socket, QSocketNotifier::Read);
    // With the notifier as context, the connection ends with it and the lambda cannot run on a
    // destroyed transport.
    QObject::connect(
        notifier.get(), &QSocketNotifier::activated, notifier.get(), [this] { readPending(); });
}

LocalTelegraphTransport::~LocalTelegraphTransport()
{
    // The notifier must go before the descriptor it watches is closed.
    notifier.reset();
    if (socket >= 0) {
        ::close(socket);
        ::unlink(QFile::encodeName(ownPath).constData());
    }
}

QList<QString> LocalTelegraphTransport::findCommanders()
{
    QList<QString> found;
    if (socket < 0)
        return found;
    // QDir::System is what makes sockets appear in the list; sorting by name decides which ones
    // survive the kMaxCommanders limit.
    const QStringList names
        = QDir(folder).entryList(QDir::System | QDir::Files | QDir::Hidden, QDir::Name);
    for (const QString &name : names) {
        if (!name.startsWith(QLatin1String("MCTC")) && !name.startsWith(QLatin1String("AXMB")))
            continue;
        const QString path = folder + QLatin1Char('/') + name;
        struct stat info
        {
        };
        if (::lstat(QFile::encodeName(path).constData(), &info) != 0 || !S_ISSOCK(info.st_mode)
            || info.st_uid != ::geteuid())
            continue;
        found << path;
        if (found.size() == kMaxCommanders)
            break;
    }
    return found;
}

int LocalTelegraphTransport::send(const QString &address, const Telegraph::Bytes &message)
{
    if (socket < 0)
        return EBADF;
    sockaddr_un addr {};
    if (!socketAddress(address, addr))
        return ENAMETOOLONG;
    // A full receiver queue gives an error code at once instead of blocking the caller.
    const ssize_t sent = ::sendto(socket, message.data(), message.size(),
        MSG_DONTWAIT | MSG_NOSIGNAL, reinterpret_cast<const sockaddr *>(&addr), sizeof addr);
    return sent < 0 ? errno : 0;
}

void LocalTelegraphTransport::readPending()
{
    // Each datagram: at most its first 256 bytes, read into a zeroed message. A flood is
    // read in turns, so that the program's own events go on meanwhile.
    for (int turn = 0; turn < 64; ++turn) {
        Telegraph::Bytes buffer {};
        const ssize_t got = ::recv(socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
        // An empty queue ends the loop here, whereas an interrupted call just uses up one of the
        // 64 turns. Datagrams left after the last turn make the notifier fire again.
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // An empty datagram is delivered too, with length 0.
        deliver(buffer.data(), qsizetype(got));
    }
}
