/*
 * Lets a second start of a program pass its files to the first one and end. The start hook that
 * RegisterSingleLaunch installs derives a socket name, tries to hand the paths over there, and
 * listens on that same name itself when nobody answers. Both processes work the name out
 * separately, so its inputs must be the same in both. A 4-byte length and a flattened message
 * cross the socket; the listening side checks them, posts one message per file to be_app and
 * answers with kAck.
 */
#include "platform/app/SingleLaunch.h"

#include <QByteArray>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTimer>
#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include "platform/app/Application.h"
#include "platform/app/Message.h"
#include "platform/app/private/AppPrivate.h"
#include "platform/storage/Entry.h"
#include "platform/support/Diagnostics.h"
#include "platform/support/FileIO.h"
#include "platform/support/OS.h"

namespace {

// A hand-over is one flattened message behind its 4-byte length; anything
// larger than this is not a list of files and is refused.
constexpr uint32 kMaxHandOver = 1 << 20;
constexpr int kClientTimeoutMs = 5000;
const char kAck[] = "OK\n";

uint64 Fnv1a(const std::string& text)
{
    uint64 hash = 1469598103934665603ull;
    for (unsigned char c : text) {
        hash ^= c;
        hash *= 1099511628211ull;
    }
    return hash;
}

// Only the paths of "refs" travel; every one must be absolute.
bool CleanRefs(const BMessage& in, BMessage* out)
{
    if (in.what != B_REFS_RECEIVED)
        return false;
    out->what = B_REFS_RECEIVED;
    type_code type = 0;
    int32 count = 0;
    // A start without files has no "refs" field. It is accepted if the message is otherwise empty,
    // so the sender still gets its answer though nothing is posted.
    if (in.GetInfo("refs", &type, &count) != B_OK)
        return in.IsEmpty();
    if (type != B_REF_TYPE)
        return false;
    for (int32 i = 0; i < count; i++) {
        const void* data = nullptr;
        ssize_t size = 0;
        if (in.FindData("refs", B_REF_TYPE, i, &data, &size) != B_OK || size < 2)
            return false;
        const char* path = static_cast<const char*>(data);
        // The first NUL must be the last byte: "/a" with its NUL has size 3 and passes, while an
        // earlier NUL or none at all is refused. entry_ref can then read the data as a C string
        // without running past it.
        if (path[0] != '/' || memchr(path, '\0', size_t(size)) != path + size - 1)
            return false;
        entry_ref ref(path);
        out->AddRef("refs", &ref);
    }
    return true;
}

void ServeClient(QLocalSocket* socket)
{
    auto buffer = std::make_shared<QByteArray>();
    QTimer::singleShot(kClientTimeoutMs, socket, [socket] { socket->abort(); });
    // deleteLater rather than delete, because abort() below can emit disconnected while the
    // socket's own readyRead handler is still running.
    QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket, buffer] {
        buffer->append(socket->readAll());
        if (buffer->size() < 4)
            return;
        uint32 length = 0;
        memcpy(&length, buffer->constData(), sizeof(length));
        // Checked before the rest is awaited, so a huge length is refused from its first four
        // bytes instead of being collected.
        if (length > kMaxHandOver) {
            DiagPrintf("refused a hand-over of %u bytes\n", unsigned(length));
            socket->abort();
            return;
        }
        if (uint32(buffer->size()) - 4 < length)
            return;
        BMessage received;
        BMessage refs;
        // Bytes after the message are refused too: a length of 10 needs exactly 14 in the buffer.
        if (uint32(buffer->size()) - 4 != length ||
            received.Unflatten(buffer->constData() + 4, length) != B_OK ||
            !CleanRefs(received, &refs)) {
            DiagPrintf("refused a hand-over that is not a list of files\n");
            socket->abort();
            return;
        }
        // One message per file, as for the files of the command line.
        entry_ref ref;
        for (int32 i = 0; be_app != nullptr && refs.FindRef("refs", i, &ref) == B_OK; i++) {
            BMessage one(B_REFS_RECEIVED);
            one.AddRef("refs", &ref);
            be_app->PostMessage(&one);
        }
        socket->write(kAck, qint64(strlen(kAck)));
        socket->flush();
        // Closes only after pending output is written, where abort() would drop the answer.
        socket->disconnectFromServer();
    });
}

} // namespace

namespace {

// A folder of the user's own in a shared temporary folder, so that nobody
// else can put a socket where we look for our instance; empty when none.
std::string PrivateFolderIn(const std::string& temp)
{
    std::string folder = temp + "/dravo-" + std::to_string(getuid());
    // An existing folder makes this fail, which is fine: the checks below decide either way.
    mkdir(folder.c_str(), 0700);
    struct stat st;
    // lstat does not follow a symbolic link, so a link to a folder is refused as well. For the
    // mode, 0700 & 077 is 0 and passes, 0755 & 077 is 055 and does not.
    if (lstat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid() ||
        (st.st_mode & 077) != 0)
        return std::string();
    return folder;
}

// The longest path a Unix socket can be bound to (sun_path less its NUL).
constexpr size_t kSocketPathMax = sizeof(sockaddr_un::sun_path) - 1;

} // namespace

std::string single_launch_name(const char* signature)
{
    std::string base;
    const char* runtime = getenv("XDG_RUNTIME_DIR");
    if (runtime != nullptr && runtime[0] == '/' && QFileInfo(QString::fromUtf8(runtime)).isDir())
        base = runtime;
    else
        base = PrivateFolderIn(QDir::tempPath().toStdString());
    if (base.empty())
        return std::string();
    std::string leaf;
    // A slash has to become '_', or it would name a subfolder: "application/x-app" gives
    // "application_x-app".
    for (const char* p = signature ? signature : ""; *p != '\0' && leaf.size() < 40; p++)
        leaf += isalnum(static_cast<unsigned char>(*p)) || *p == '.' || *p == '-' ? *p : '_';
    // The hash of the program's path keeps two copies with one signature apart.
    char tail[64];
    snprintf(tail, sizeof(tail), "-u%u-%016llx", unsigned(getuid()),
             static_cast<unsigned long long>(Fnv1a(ExecutablePath())));
    std::string name = base + "/" + leaf + tail;
    if (name.size() <= kSocketPathMax)
        return name;
    // Too long for a socket: a short name made from the long one, in a
    // private folder of a temporary folder whose path is short enough.
    char hashed[32];
    snprintf(hashed, sizeof(hashed), "/dv-%016llx", static_cast<unsigned long long>(Fnv1a(name)));
    // The hashed part is 20 characters, so with the 107 usable on Linux the folder's path may have
    // up to 87.
    for (const std::string& temp : {QDir::tempPath().toStdString(), std::string("/tmp")}) {
        std::string folder = PrivateFolderIn(temp);
        if (!folder.empty() && folder.size() + strlen(hashed) <= kSocketPathMax)
            return folder + hashed;
    }
    return std::string();
}

hand_over_result hand_over_refs(const std::string& name, const std::vector<std::string>& paths,
                                bigtime_t timeout)
{
    if (name.empty())
        return B_NO_RUNNING_INSTANCE;
    QLocalSocket socket;
    socket.connectToServer(QString::fromStdString(name));
    // Microseconds to milliseconds, at least 1: the default 5000000 gives 5000, which is capped at
    // 1000 for connecting.
    int waitMs = int(std::max<bigtime_t>(timeout / 1000, 1));
    if (!socket.waitForConnected(std::min(waitMs, 1000)))
        return B_NO_RUNNING_INSTANCE;
    BMessage refs(B_REFS_RECEIVED);
    for (const std::string& path : paths) {
        entry_ref ref(path.c_str());
        refs.AddRef("refs", &ref);
    }
    std::string flat = refs.Flatten();
    uint32 length = uint32(flat.size());
    QByteArray out(reinterpret_cast<const char*>(&length), sizeof(length));
    out.append(flat.data(), qsizetype(flat.size()));
    socket.write(out);
    QByteArray answer;
    bigtime_t end = system_time() + timeout;
    while (system_time() < end && !answer.contains('\n')) {
        // Waits in slices of 50 ms so that the deadline is looked at again in between.
        if (socket.bytesToWrite() > 0)
            socket.waitForBytesWritten(50);
        else if (!socket.waitForReadyRead(50) && socket.state() != QLocalSocket::ConnectedState)
            break;
        answer += socket.readAll();
    }
    // Picks up an answer that came together with the close, when the loop broke off before reading
    // it.
    answer += socket.readAll();
    return answer.startsWith(kAck) ? B_HANDED_OVER : B_HAND_OVER_FAILED;
}

LaunchListener::LaunchListener() = default;

LaunchListener::~LaunchListener()
{
    Close();
}

bool LaunchListener::Listen(const std::string& name)
{
    Close();
    if (name.empty())
        return false;
    auto* server = new QLocalServer();
    server->setSocketOptions(QLocalServer::UserAccessOption);
    QString qname = QString::fromStdString(name);
    if (!server->listen(qname)) {
        // A socket file without a server behind it is what a crashed
        // instance leaves; one that answers belongs to a live instance.
        QLocalSocket probe;
        probe.connectToServer(qname);
        if (probe.waitForConnected(200)) {
            delete server;
            return false;
        }
        // Only after the probe failed: removing the socket file of a live instance would leave it
        // unreachable for later starts.
        QLocalServer::removeServer(qname);
        if (!server->listen(qname)) {
            DiagPrintf("can't listen on %s: %s\n", name.c_str(),
                       server->errorString().toUtf8().constData());
            delete server;
            return false;
        }
    }
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket* socket = server->nextPendingConnection())
            ServeClient(socket);
    });
    fServer = server;
    return true;
}

void LaunchListener::Close()
{
    auto* server = static_cast<QLocalServer*>(fServer);
    fServer = nullptr;
    if (server != nullptr) {
        server->close();
        // Client sockets still open are children of the server and are deleted with it.
        delete server;
    }
}

bool LaunchListener::IsListening() const
{
    return fServer != nullptr && static_cast<QLocalServer*>(fServer)->isListening();
}

namespace {

int StartSingleLaunch(const char* signature, const std::vector<std::string>& paths, void** listener)
{
    *listener = nullptr;
    std::string name = single_launch_name(signature);
    hand_over_result result = hand_over_refs(name, paths);
    if (result != B_NO_RUNNING_INSTANCE) {
        if (result == B_HAND_OVER_FAILED)
            fprintf(stderr, "%s: the running instance did not take the files\n", signature);
        return result == B_HANDED_OVER ? 0 : 1;
    }
    // A listener that fails does not stop the program: -1 is answered with *listener still null.
    // An empty name ends this way too, since hand_over_refs reports no instance for it and Listen
    // refuses it.
    auto* server = new LaunchListener();
    if (server->Listen(name))
        *listener = server;
    else
        delete server;
    return -1;
}

void StopSingleLaunch(void* listener)
{
    delete static_cast<LaunchListener*>(listener);
}

} // namespace

bool RegisterSingleLaunch()
{
    // The two belong together: the stop hook casts back the pointer that the start hook stored.
    bapp::SetSingleLaunch(&StartSingleLaunch, &StopSingleLaunch);
    return true;
}
