/*
 * Serves one request per connection: the bytes are gathered into a request, its signature is
 * checked, the path picks the handler, and the socket is closed after the answer. A client first
 * fetches a nonce, logs in with a digest made from it, and then lists devices with the session it
 * got. Nonces and sessions are held in memory, so they end with this object.
 */
#include "CloudServer.h"

#include "SimCredentials.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <memory>

namespace {

// Outstanding nonces a client may hold; older ones are forgotten beyond this.
constexpr int kMaxNonces = 1000;

SimHttpResponse Answer(int status, const SimFields& fields = SimFields())
{
    return SimHttpResponse{status, fields.Format()};
}

QString TextOf(const SimFields& fields, const char* key)
{
    return QString::fromStdString(fields.Text(key));
}

// Names a field of one list entry: index 2 and "name" give "2.name".
std::string Key(int index, const char* field)
{
    return std::to_string(index) + "." + field;
}

// The groups a device is in, outermost first: "Shop/Back room" is the group "Back room" inside
// "Shop". A group is named by its own part, which is also its id in list requests.
QStringList GroupPath(const SimCloudDevice& device)
{
    // Empty parts are skipped, so a device without a group has an empty path, and a leading or
    // doubled slash makes no nameless group.
    return device.group.split(QLatin1Char('/'), Qt::SkipEmptyParts);
}

// What a list of the account shows at `group`: the groups directly inside it first, then its own
// devices ("0": the top level, whose devices are those outside any group).
QList<SimCloudDevice> Listing(const SimCloudAccount& account, const QString& group)
{
    QList<SimCloudDevice> entries;
    const bool top = group == QLatin1String("0");
    QStringList groups;
    for (const SimCloudDevice& device : account.devices) {
        const QStringList path = GroupPath(device);
        // The position in the path of the group to show next. For "Shop/Back room" it is 0 at the
        // top and shows "Shop"; inside "Shop" it is 1 and shows "Back room"; inside "Back room" it
        // is 2, past the end, so no group is added. A path without the group gives -1 + 1 = 0,
        // which the next test leaves out.
        const int inner = top ? 0 : static_cast<int>(path.indexOf(group)) + 1;
        if ((top || inner > 0) && inner < path.size() && !groups.contains(path[inner]))
            groups.append(path[inner]);
    }
    for (const QString& name : std::as_const(groups)) {
        SimCloudDevice entry;
        entry.name = name; // neither id nor address: a group
        entries.append(entry);
    }
    for (const SimCloudDevice& device : account.devices) {
        const QStringList path = GroupPath(device);
        // Only the last part counts, so a device in "Shop/Back room" is listed in "Back room" and
        // not in "Shop".
        if (top ? path.isEmpty() : !path.isEmpty() && path.last() == group)
            entries.append(device);
    }
    return entries;
}

} // namespace

CloudServer::CloudServer(const SimCloudConfig& config, QObject* parent)
    : QObject(parent)
    , m_config(config)
{
    connect(&m_server, &QTcpServer::newConnection, this, &CloudServer::OnNewConnection);
}

bool CloudServer::Listen(QString* error)
{
    if (m_server.listen(QHostAddress(m_config.address), static_cast<quint16>(m_config.port)))
        return true;
    *error = QStringLiteral("cloud: cannot listen on %1:%2: %3")
                 .arg(m_config.address)
                 .arg(m_config.port)
                 .arg(m_server.errorString());
    return false;
}

void CloudServer::OnNewConnection()
{
    while (QTcpSocket* socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        // Shared with the handler below, so a request that arrives in several pieces is put
        // together across readyRead signals.
        auto reader = std::make_shared<SimHttpRequestReader>();
        connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
        connect(socket, &QTcpSocket::readyRead, this, [this, socket, reader] {
            const QByteArray bytes = socket->readAll();
            SimHttpRequest request;
            const SimHttpRequestReader::Result result =
                reader->Append(bytes.constData(), static_cast<size_t>(bytes.size()), &request);
            if (result == SimHttpRequestReader::Result::NeedMore)
                return;
            // Bytes that do not form a request get 400 without a signature check, as there is
            // nothing to check it on.
            const SimHttpResponse response =
                result == SimHttpRequestReader::Result::Request ? Handle(request) : Answer(400);
            const std::string text = FormatSimHttpResponse(response);
            socket->write(text.data(), static_cast<qint64>(text.size()));
            // Qt sends the bytes still waiting to be written before it closes the connection.
            socket->disconnectFromHost();
        });
    }
}

bool CloudServer::IsSigned(const SimHttpRequest& request) const
{
    const auto client = request.headers.find("x-ny-client");
    const auto signature = request.headers.find("x-ny-signature");
    if (client == request.headers.end() || signature == request.headers.end() ||
        client->second != m_config.client_id.toStdString())
        return false;
    // The signature covers method, path and body, so it does not fit a request in which one of
    // these differs.
    const std::string expected =
        SimCloudSignature(m_config.client_key.toStdString(), request.method, request.path, request.body);
    return SimDigestEquals(signature->second, expected);
}

SimHttpResponse CloudServer::Handle(const SimHttpRequest& request)
{
    // Comes before the method and path are looked at, so an unsigned request gets 403 whatever it
    // asks for.
    if (!IsSigned(request))
        return Answer(403);
    if (request.method != "POST")
        return Answer(404);
    const SimFields fields = SimFields::Parse(request.body);
    // Gives the port really bound, which differs from the configured one when that is 0 and the
    // system chose it.
    if (request.path == "/best-server")
        return Answer(
            200, SimFields().Set("address", m_config.address.toStdString()).Set("port", Port()).Set("name", "nolix-1"));
    if (request.path == "/nonce") {
        // The whole set is emptied at the limit: with 1000 nonces held, the next request leaves
        // just the new one. A client still holding an earlier nonce gets 401 at login and has to
        // fetch another.
        if (m_nonces.size() >= kMaxNonces)
            m_nonces.clear();
        const std::string nonce = NewSimNonce();
        m_nonces.insert(QString::fromStdString(nonce));
        return Answer(200, SimFields().Set("nonce", nonce));
    }
    if (request.path == "/login")
        return Login(fields);
    if (request.path == "/devices")
        return Devices(fields);
    if (request.path == "/logout") {
        // A session that is unknown or already ended is answered with 200 too.
        m_sessions.remove(TextOf(fields, "session"));
        return Answer(200);
    }
    return Answer(404);
}

SimHttpResponse CloudServer::Login(const SimFields& fields)
{
    const QString nonce = TextOf(fields, "nonce");
    // The nonce is used up before account and digest are looked at, so after a failed login the
    // client needs a new one.
    if (!m_nonces.remove(nonce))
        return Answer(401);
    for (int index = 0; index < m_config.accounts.size(); ++index) {
        const SimCloudAccount& account = m_config.accounts[index];
        if (account.account != TextOf(fields, "account"))
            continue;
        const std::string expected =
            SimLoginDigest(nonce.toStdString(), account.account.toStdString(), account.password.toStdString());
        // A wrong digest leaves the loop for the same 401 as an unknown account, so the answer
        // does not tell which of the two was wrong.
        if (!SimDigestEquals(fields.Text("digest"), expected))
            break;
        const std::string session = NewSimNonce();
        // The session keeps the account's index, so the order of the accounts in the configuration
        // must not change while sessions exist.
        m_sessions.insert(QString::fromStdString(session), index);
        return Answer(200, SimFields().Set("session", session));
    }
    return Answer(401);
}

SimHttpResponse CloudServer::Devices(const SimFields& fields) const
{
    const auto session = m_sessions.find(TextOf(fields, "session"));
    if (session == m_sessions.end())
        return Answer(401);
    const long long page = fields.Number("page", -1);
    const long long size = fields.Number("size", -1);
    // Pages count from 0, and a page holds 1 to 1000 entries.
    if (page < 0 || size <= 0 || size > kMaxPageSize)
        return Answer(400);
    const QList<SimCloudDevice> entries = Listing(m_config.accounts[session.value()], TextOf(fields, "group"));
    SimFields answer;
    // The total counts the whole listing and not this page, so a client can tell how many pages to
    // ask for.
    answer.Set("total", entries.size());
    const long long first = page * size;
    int count = 0;
    // The keys restart at 0 on each page. With 23 entries, page 2 of size 10 starts at entry 20
    // and sends three, keyed 0 to 2, with count 3. A page past the end is answered with count 0.
    for (long long index = first; index < entries.size() && index < first + size; ++index, ++count) {
        const SimCloudDevice& entry = entries[static_cast<int>(index)];
        // Listing marks a group by leaving both id and address empty; this test has to match it.
        const bool group = entry.id.isEmpty() && entry.address.isEmpty();
        answer.Set(Key(count, "kind"), group ? 0 : 1)
            .Set(Key(count, "name"), entry.name.toStdString())
            .Set(Key(count, "id"), entry.id.toStdString())
            .Set(Key(count, "address"), entry.address.toStdString())
            .Set(Key(count, "user"), group ? std::string() : entry.user.toStdString())
            .Set(Key(count, "password"), group ? std::string() : entry.password.toStdString());
    }
    answer.Set("count", count);
    return Answer(200, answer);
}
