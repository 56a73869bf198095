/*
 * Keeps the WebDAV connections, the clients made from them and the song-info files on their
 * servers. The user's own connections form a list, read from a settings row and from the service;
 * any other one is loaded by id, and its encrypted fields are decrypted when it comes from the
 * service. Asking for a client goes through the cached clients, the own list and the loaded
 * records in that order, and a new client is cached only once a requested check has passed. Alive
 * watches taken before awaits tell whether the store is still there afterwards.
 */
#include "plugin/webdav/webdav_store.h"

#include "database/manager/database.h"
#include "database/sql/record_rows.h"
#include "entity/record_json.h"
#include "quillon/manager/popup.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"
#include "quillon/util/setting_keys/drives.h"
#include "quillon/util/settings_rows.h"
#include "store/drives/drive_names.h"

#include <QRegularExpression>
#include <QFile>

#include <openssl/bio.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>

namespace {

// Set by the constructor, so the store created last is the one to() gives. It is null before the
// first store and after the current one is destroyed, which is why callers test it.
WebdavStore *g_webdavStore = nullptr;

// Built on first use and shared from then on, like the four tables after it. Each belongs to one
// request, since a code can differ in meaning: 4011 is a failed fetch for a single connection but
// badly formed input when adding one.
const MyErrTipStr_c &listTips()
{
    static const MyErrTipStr_c t{{5000, QStringLiteral("加载创建的连接失败")}};
    return t;
}

const MyErrTipStr_c &itemTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("缺少连接ID")},
                                 {4011, QStringLiteral("连接获取失败")},
                                 {4012, QStringLiteral("该连接已被删除")},
                                 {4014, QStringLiteral("该连接已被锁定")},
                                 {5000, QStringLiteral("连接获取失败")}};
    return t;
}

const MyErrTipStr_c &addTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("所需的输入信息不足")},
                                 {4011, QStringLiteral("输入信息格式错误")},
                                 {5000, QStringLiteral("添加连接失败")}};
    return t;
}

const MyErrTipStr_c &setTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("缺少希望修改的连接ID")},
                                 {4001, QStringLiteral("没有权限修改该连接信息")}};
    return t;
}

const MyErrTipStr_c &removeTips()
{
    static const MyErrTipStr_c t{{4010, QStringLiteral("缺少希望删除的连接ID")},
                                 {4011, QStringLiteral("输入信息格式错误")},
                                 {4001, QStringLiteral("没有权限删除该连接")}};
    return t;
}

// The fields a connection is added or changed with, all in the request's body.
Json connectionFields(const WebdavEntity_c &r, bool withId)
{
    Json j = Json::object();
    // A new connection is sent without an id; a change needs it to name the connection.
    if (withId)
        j["id"] = r.id;
    j["access"] = r.access;
    j["name"] = r.name;
    j["depict"] = r.depict;
    j["link"] = r.link;
    j["username"] = r.username;
    j["passwd"] = r.passwd;
    j["pem"] = r.selfSignedCertPEM;
    j["appinfo"] = r.appinfo.toString();
    return j;
}

const QString &keyMissingTip()
{
    static const QString t = QStringLiteral("缺少解密webdav连接所需的密钥，只能使用自己创建的连接");
    return t;
}

bool isWebPath(const QString &path)
{
    return path.startsWith(QLatin1String("http://"), Qt::CaseInsensitive)
        || path.startsWith(QLatin1String("https://"), Qt::CaseInsensitive);
}

// A WebDAV source of the connection with a path below its link.
bool isOwnRelative(const QString &sourceText, qint64 connectionId)
{
    // The id is compared as text and has to be written exactly as QString::number writes it: "7"
    // belongs to connection 7, "07" does not. The path has to begin with "/".
    const WebdavSrc_c locator = WebdavSrc_c::fromString(sourceText);
    return locator.info->type == MySrcType_e::MyId && locator.src == QString::number(connectionId)
        && !locator.info->path.isEmpty() && !isWebPath(locator.info->path) && locator.info->path.startsWith(u'/');
}

// Takes the row by value, so the copy lives in this coroutine's frame and the call can be detached
// after the caller's own row has gone.
QCoro::Task<> putWebdavRow(WebdavEntityDB row)
{
    const QList<WebdavEntityDB> rows{row};
    auto writing = WvnDataBase::webdav().sets(rows);
    co_await writing;
}

// Started detached by readOwnRow, so it works on the port alone and touches nothing of the store.
QCoro::Task<> markOwnRow(ISettingsRowsPort *rows)
{
    auto marking = rows->markRow(WvnSettingKey::WebdavConnections);
    co_await marking;
}

} // namespace

// Together these place a folder's records in a subfolder of that folder, as infoPath spells out.
// With either one changed, the files already on servers would no longer be found.
const QString WebdavStore::infoDir = QStringLiteral(".wavenest");
const QString WebdavStore::infoFile = QStringLiteral("info.json");

WebdavStore::WebdavStore(QObject *parent)
    : MyStore(parent)
{
    g_webdavStore = this;
}

WebdavStore::~WebdavStore()
{
    // A store created later may have taken the place already, and the end of an older one must not
    // unset it.
    if (g_webdavStore == this)
        g_webdavStore = nullptr;
}

WebdavStore *WebdavStore::to()
{
    return g_webdavStore;
}

const MyLogger &WebdavStore::logger()
{
    return EntityLog::webdavStore();
}

// The list is replaced before anyone is notified, so receivers read the new one.
void WebdavStore::set_list_my(QList<WebdavEntity_c> list)
{
    m_listMy = std::move(list);
    emit listChanged();
    update();
}

// A key held in m_keyPem wins over the file named by the environment variable. The file is read
// again on each call, so callers needing the key for several fields should fetch it once, as
// decryptRecord does. An unset variable or an unreadable file gives an empty text.
QString WebdavStore::fieldKeyPem() const
{
    if (!m_keyPem.isEmpty())
        return m_keyPem;
    const QByteArray file = qgetenv("WAVENEST_WEBDAV_KEY_FILE");
    if (file.isEmpty())
        return {};
    QFile f(QString::fromLocal8Bit(file));
    return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
}

// Turns hex text into bytes, decrypts them with the RSA private key and reads the result as UTF-8.
// Text that is not hex, a key that does not load and a failed decryption all give nullopt, so
// callers cannot take cipher text for a value.
std::optional<QString> WebdavStore::decryptField(const QString &hex, const QString &keyPem)
{
    if (keyPem.isEmpty())
        return std::nullopt;
    // two digits a byte; an odd last digit is left out
    const QString even = hex.left(hex.size() - hex.size() % 2);
    // Tested beforehand because QByteArray::fromHex skips characters that are not hex, which would
    // silently shift the remaining bytes.
    static const QRegularExpression notHex(QStringLiteral("[^0-9A-Fa-f]"));
    // At two digits a byte, 512 digits are 256 bytes; longer input is refused before the key is
    // parsed.
    if (even.isEmpty() || even.contains(notHex) || even.size() > 512)
        return std::nullopt;
    const QByteArray cipher = QByteArray::fromHex(even.toLatin1());
    const QByteArray pem = keyPem.toLatin1();
    // The memory BIO reads straight from `pem` without copying it, so `pem` has to live until the
    // key has been read.
    BIO *bio = BIO_new_mem_buf(pem.constData(), int(pem.size()));
    if (!bio)
        return std::nullopt;
    EVP_PKEY *key = PEM_read_bio_PrivateKey(bio, nullptr, nullptr, nullptr);
    BIO_free(bio);
    if (!key)
        return std::nullopt;
    std::optional<QString> out;
    EVP_PKEY_CTX *ctx = EVP_PKEY_CTX_new(key, nullptr);
    size_t len = 0;
    // These OpenSSL calls report failure with zero or a negative number, hence the comparisons
    // with 0. The padding can only be set after the init, and the decrypt call without an output
    // buffer merely stores an upper bound for the size in `len`.
    if (ctx && EVP_PKEY_decrypt_init(ctx) > 0 && EVP_PKEY_CTX_set_rsa_padding(ctx, RSA_PKCS1_PADDING) > 0
        && EVP_PKEY_decrypt(ctx, nullptr, &len, reinterpret_cast<const unsigned char *>(cipher.constData()),
                            size_t(cipher.size())) > 0) {
        QByteArray plain(qsizetype(len), Qt::Uninitialized);
        if (EVP_PKEY_decrypt(ctx, reinterpret_cast<unsigned char *>(plain.data()), &len,
                             reinterpret_cast<const unsigned char *>(cipher.constData()), size_t(cipher.size())) > 0) {
            // The second call sets `len` to the real length, which is below the bound because the
            // padding is gone. Without the resize, uninitialised bytes would end up in the text.
            plain.resize(qsizetype(len));
            out = QString::fromUtf8(plain); // malformed sequences become U+FFFD
        }
    }
    // Reached after failures as well; freeing a null context does nothing.
    EVP_PKEY_CTX_free(ctx);
    EVP_PKEY_free(key);
    return out;
}

// Decrypts the link, the user name and the password in place. The result is true only if none of
// them failed. A field that fails keeps its received text, so a record answered with false must
// not be used to connect.
bool WebdavStore::decryptRecord(WebdavEntity_c &record) const
{
    const QString key = fieldKeyPem();
    bool whole = true;
    for (QString *field : {&record.link, &record.username, &record.passwd}) {
        // An empty field has nothing to decrypt and does not count as a failure.
        if (field->isEmpty())
            continue;
        if (const std::optional<QString> plain = decryptField(*field, key)) {
            *field = *plain;
            continue;
        }
        whole = false;
        if (key.isEmpty())
            continue; // said once below, not once a field
        // the received text is cipher text, never the credential itself
        logger().severe(MyLogItem(QStringLiteral("RSA解密错误"), {*field}));
    }
    if (!whole && key.isEmpty()) {
        // Shared by all records for the whole run, so a missing key is logged and shown once, not
        // again with each connection that is loaded.
        static bool told = false;
        if (!told) {
            told = true;
            logger().severe(MyLogItem(QStringLiteral("RSA解密错误"),
                                      {QStringLiteral("no key for the connections' encrypted fields: "
                                                      "WAVENEST_WEBDAV_KEY_FILE names none")}));
            MyPopup::showSWinToast(keyMissingTip());
        }
    }
    return whole;
}

// ---------------------------------------------------------------- the own list

QCoro::Task<bool> WebdavStore::readOwnRow()
{
    // The cached half of the list's loading: false means that there is no usable row, and the list
    // in memory then stays as it was.
    ISettingsRowsPort *rows = ISettingsRowsPort::get();
    if (!rows)
        co_return false;
    const auto alive = m_alive.watch();
    auto reading = rows->readRows({WvnSettingKey::WebdavConnections});
    const std::optional<QList<MySettingRowRead>> read = co_await reading;
    if (!alive || !read || read->isEmpty() || !read->first().value)
        co_return false;
    QList<WebdavEntity_c> list;
    // The items are collected in a local list first. One that does not parse discards the whole
    // row, and the current list is not replaced by half of a new one.
    try {
        const Json array = RecordJson::parseArray(*read->first().value);
        for (const Json &item : array)
            list << WebdavEntity_c::fromJson(item);
    } catch (const std::exception &e) {
        logger().severe(MyLogItem(QStringLiteral("Json解析错误"), {EntityLog::whatWithoutInput(e)}));
        co_return false;
    }
    // Not awaited, so the list appears without waiting for the row to be marked.
    detach(markOwnRow(rows), "WebdavStore.markRow");
    set_list_my(list);
    co_return true;
}

// The network half. It takes the list from the service, stores it in the settings row that
// readOwnRow reads, and then publishes it.
QCoro::Task<bool> WebdavStore::loadOwnFromService(MyObj_c<bool> *noReply)
{
    const auto alive = m_alive.watch();
    MyNetArgs args;
    args.errTipObj(listTips());
    auto asking = WvnNetManager_c::to().myGet(QStringLiteral("/api/webdav/get/create/webdav"), true, args);
    const auto reply = MyResponse_c::fromResp(co_await asking);
    if (!alive)
        co_return false;
    // Code -1 is passed on through the box, because the returned false alone looks the same as a
    // refusal by the service.
    if (noReply && reply->code == -1)
        noReply->value = true;
    if (!reply->isSuccess(true) || !reply->data.is_array())
        co_return false;
    QList<WebdavEntity_c> list;
    // Parsed before anything is stored, so an answer that does not fit leaves the settings row as
    // it was.
    try {
        for (const Json &item : reply->data)
            list << WebdavEntity_c::fromJson(item);
    } catch (const std::exception &e) {
        logger().severe(MyLogItem(QStringLiteral("Json解析错误"), {EntityLog::whatWithoutInput(e)}));
        co_return false;
    }
    if (ISettingsRowsPort *rows = ISettingsRowsPort::get()) {
        // The service's own JSON is stored instead of the parsed list, and readOwnRow parses it in
        // the same way later.
        auto writing = rows->setRow(WvnSettingKey::WebdavConnections, JsonHelper::dump(reply->data));
        co_await writing;
        if (!alive)
            co_return false;
    }
    set_list_my(list);
    co_return true;
}

QCoro::Task<bool> WebdavStore::load_createListInfo(MyLoadPlain_e plan)
{
    // The hook may be unset, which counts as signed out; calling an empty std::function would
    // throw.
    if (!isSignedIn || !isSignedIn())
        co_return false;
    // Hands over the cache reader and the network reader; the plan decides which of them is used.
    auto loading = MyLoadPlain_c::inline_load([this] { return readOwnRow(); },
                                              [this](MyObj_c<bool> *box) { return loadOwnFromService(box); }, plan);
    co_return co_await loading;
}

// Awaits the stored list, so it is there when this returns, and leaves the refresh from the
// service to run in the background.
QCoro::Task<> WebdavStore::signIn_todo(bool isInitApp)
{
    const auto alive = m_alive.watch();
    auto cached = load_createListInfo(MyLoadPlain_e::OnlyCache);
    co_await cached;
    if (!alive)
        co_return;
    // Only a start of the program can skip the refresh; a sign-in during the run goes to the
    // service whatever the hook says.
    if (isInitApp && offlineStart && offlineStart())
        co_return;
    // The store is passed as a parameter and not captured: the lambda object is gone after this
    // statement, while parameters stay in the coroutine's frame.
    detach([](WebdavStore *self) -> QCoro::Task<> {
        co_await self->load_createListInfo(MyLoadPlain_e::OnlyNet);
    }(this), "WebdavStore.load_createListInfo");
}

QCoro::Task<> WebdavStore::signOut_todo()
{
    set_list_my({});
    co_return;
}

// ---------------------------------------------------------------- one record

QCoro::Task<std::optional<WebdavEntity_c>> WebdavStore::get_webdavItem(qint64 id)
{
    // Memory comes first. Only records that were found are kept there, so a failed load is tried
    // again at the next request.
    if (m_records.contains(id))
        co_return m_records.value(id);
    const auto alive = m_alive.watch();
    auto loading = load_webdavItem(id);
    std::optional<WebdavEntity_c> record = co_await loading;
    if (alive && record)
        m_records.insert(id, *record);
    co_return record;
}

// Both loaders hand their record over through `result`. They refer to it in this coroutine's
// frame, which remains in place until inline_load has ended.
QCoro::Task<std::optional<WebdavEntity_c>> WebdavStore::load_webdavItem(qint64 id)
{
    const auto alive = m_alive.watch();
    std::optional<WebdavEntity_c> result;
    auto byNet = [this, id, &result](MyObj_c<bool> *noReply) -> QCoro::Task<bool> {
        Json q = Json::object();
        q["id"] = id;
        MyNetArgs args;
        args.queryParameters(q).errTipObj(itemTips());
        auto asking = WvnNetManager_c::to().myGet(QStringLiteral("/api/webdav/get/webdav"), true, args);
        const auto reply = MyResponse_c::fromResp(co_await asking);
        if (noReply && reply->code == -1)
            noReply->value = true;
        if (!reply->isSuccess(false) || !reply->data.is_object())
            co_return false;
        WebdavEntity_c record;
        // An empty object counts as an answer and leaves the record at its defaults, whereas one
        // that does not parse makes the load fail.
        if (!reply->data.empty()) {
            try {
                record = WebdavEntity_c::fromJson(reply->data);
            } catch (const std::exception &e) {
                logger().severe(MyLogItem(QStringLiteral("json 解析错误"), {EntityLog::whatWithoutInput(e)}));
                co_return false;
            }
        }
        // Updated in both directions, so a later load that decrypts lifts the mark left by an
        // earlier failure. clientOf reads the mark to refuse a connection.
        if (decryptRecord(record))
            m_unreadable.remove(id);
        else
            m_unreadable.insert(id);
        // The database only gets a copy: when it is closed, or no row can be made, the loaded
        // record is still returned.
        if (WvnDataBase::isOpen()) {
            auto rowing = WebdavEntityDB::syncGetDB(record, id, record.lasted_time);
            std::optional<WebdavEntityDB> row = co_await rowing;
            if (row) {
                auto writing = putWebdavRow(*row);
                co_await writing;
            }
        }
        result = record;
        co_return true;
    };
    auto byCache = [id, &result]() -> QCoro::Task<bool> {
        if (!WvnDataBase::isOpen())
            co_return false;
        auto reading = WvnDataBase::webdav().gets({id});
        std::optional<QList<std::optional<WebdavEntityDB>>> rows = co_await reading;
        // Tested from the outside in: a failed query, no rows, no row for this id, and a row
        // without data each end the cached way before anything is dereferenced.
        if (!rows || rows->isEmpty() || !rows->first() || !rows->first()->info.data)
            co_return false;
        WebdavEntityDB row = *rows->first();
        const std::shared_ptr<const WebdavEntity_c> data = row.data();
        result = data ? *data : WebdavEntity_c();
        // Notes the use in the row and writes it back without being awaited; the record has been
        // copied into `result` by then.
        row.info.addUseData();
        detach(putWebdavRow(row), "WebdavStore.useRow");
        co_return true;
    };
    auto loading = MyLoadPlain_c::inline_load(byCache, byNet, MyLoadPlain_e::NetOrCache);
    const bool ok = co_await loading;
    if (!alive || !ok)
        co_return std::nullopt;
    co_return result;
}

// Needed for a changed connection to take effect, as clientOf hands out a cached client without
// comparing it with the record. Clients already handed out live on through their shared pointers.
void WebdavStore::clearCache()
{
    m_clients.clear();
    m_records.clear();
}

// Tells only whether the service accepted the connection. The own list changes with the next load,
// not here, and the same goes for changing and removing one.
QCoro::Task<bool> WebdavStore::post_addCreate(WebdavEntity_c record)
{
    // the link and the credentials go in the body, never in the address
    MyNetArgs args;
    args.data(connectionFields(record, false)).errTipObj(addTips());
    auto asking = WvnNetManager_c::to().myPost_json(QStringLiteral("/api/webdav/add/create/webdav"), args);
    co_return MyResponse_c::fromResp(co_await asking)->isSuccess();
}

QCoro::Task<bool> WebdavStore::post_setWebdav(WebdavEntity_c record)
{
    MyNetArgs args;
    args.data(connectionFields(record, true)).errTipObj(setTips());
    auto asking = WvnNetManager_c::to().myPost(QStringLiteral("/api/webdav/set/webdav"), args);
    co_return MyResponse_c::fromResp(co_await asking)->isSuccess();
}

QCoro::Task<bool> WebdavStore::post_removeCreate(WebdavEntity_c record)
{
    Json q = Json::object();
    // Removing needs nothing but the id, so no link or credentials are sent along.
    q["id"] = record.id;
    MyNetArgs args;
    args.queryParameters(q).errTipObj(removeTips());
    auto asking = WvnNetManager_c::to().myPost(QStringLiteral("/api/webdav/remove/create/webdav"), args);
    co_return MyResponse_c::fromResp(co_await asking)->isSuccess();
}

// ---------------------------------------------------------------- clients

QString WebdavStore::failureTip(const QString &why)
{
    return why.isEmpty() ? QStringLiteral("webdav连接失败") : QStringLiteral("webdav连接失败：") + why;
}

// Makes a client straight from a record. A failed check is logged with the technical error, while
// the answer carries the wording for the user. An answer with neither client nor reason means that
// the store went away meanwhile.
QCoro::Task<WebdavStore::ClientAnswer> WebdavStore::connectRecord(WebdavEntity_c record, bool appendToCache,
                                                                  bool doCheck)
{
    const auto alive = m_alive.watch();
    auto client = std::make_shared<WebdavClient>(record.link, record.username, record.passwd, record.selfSignedCertPEM);
    if (doCheck) {
        auto checking = client->check();
        const DavResult<bool> ok = co_await checking;
        if (!alive)
            co_return ClientAnswer{};
        if (!ok) {
            logger().severe(MyLogItem(QStringLiteral("Ping Client 失败"), {ok.error, QString::number(record.id)}));
            co_return ClientAnswer{nullptr, ok.tip()};
        }
    }
    // Comes after the check, so a client that failed it is never cached. One cached earlier under
    // the same id is replaced.
    if (appendToCache)
        m_clients.insert(record.id, client);
    co_return ClientAnswer{client, QString()};
}

QCoro::Task<std::shared_ptr<WebdavClient>> WebdavStore::getClientByInfo(WebdavEntity_c record, bool appendToCache,
                                                                        bool doCheck)
{
    auto connecting = connectRecord(std::move(record), appendToCache, doCheck);
    const ClientAnswer answer = co_await connecting;
    co_return answer.client;
}

// Looks in the client cache first, then in the user's own list, and only then loads the record by
// id. Whatever connectRecord makes here is cached, so the next call for the id ends at the first
// step.
QCoro::Task<WebdavStore::ClientAnswer> WebdavStore::clientOf(qint64 id, bool doCheck)
{
    if (id < 0)
        co_return ClientAnswer{};
    // A cached client is returned without a check even if one was asked for; the overload taking a
    // source does that check itself.
    if (const auto cached = m_clients.value(id))
        co_return ClientAnswer{cached, QString()};
    const auto alive = m_alive.watch();
    // the user's own connections come from the service in the clear: no key is needed for them
    std::optional<WebdavEntity_c> record;
    for (const WebdavEntity_c &own : std::as_const(m_listMy))
        if (own.id == id)
            record = own;
    if (!record) {
        auto fetching = get_webdavItem(id);
        record = co_await fetching;
        if (!alive)
            co_return ClientAnswer{};
        if (!record)
            co_return ClientAnswer{};
        // Fields left undecrypted would otherwise be used as the link and the credentials. The
        // reason given separates a missing key from one that does not fit the data.
        if (m_unreadable.contains(id))
            co_return ClientAnswer{nullptr, fieldKeyPem().isEmpty() ? keyMissingTip() : QStringLiteral("连接信息无法解密")};
    }
    // The id asked for is put into the record, because connectRecord caches the client under the
    // record's id and the next lookup uses this one.
    WebdavEntity_c withId = *record;
    withId.id = id;
    auto making = connectRecord(withId, true, doCheck);
    co_return co_await making;
}

QCoro::Task<std::shared_ptr<WebdavClient>> WebdavStore::getClient(qint64 id, bool doCheck)
{
    auto getting = clientOf(id, doCheck);
    const ClientAnswer answer = co_await getting;
    co_return answer.client;
}

// Gives other components what they need to send requests themselves: the base, the scheme, the
// credentials, the pinned certificate and a function for Digest values.
QCoro::Task<std::optional<IWebdavClientsPort::Client>> WebdavStore::getClient(WebdavSrc_c source, bool doCheck)
{
    bool ok = false;
    // The source's text has to be a whole decimal number such as "12"; anything else is no
    // connection of this store and gives nullopt.
    const qint64 id = source.src.toLongLong(&ok);
    if (source.info->type != MySrcType_e::MyId || !ok)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    // Has to be asked before getClient, which caches a client it makes; afterwards a new client
    // and an old one would look the same.
    const bool cached = m_clients.contains(id);
    auto getting = getClient(id, doCheck);
    std::shared_ptr<WebdavClient> client = co_await getting;
    if (!alive || !client)
        co_return std::nullopt;
    // a new client was checked as it was made; a cached one is checked here, so the
    // scheme is known (the check asks for credentials where OPTIONS would not) and a
    // Digest nonce fresh for the headers made from it
    if (doCheck && cached) {
        auto checking = client->check();
        const DavResult<bool> checked = co_await checking;
        if (!alive)
            co_return std::nullopt;
        if (!checked) {
            logger().severe(MyLogItem(QStringLiteral("webdav加载失败"), {checked.error, source.toString()}));
            co_return std::nullopt;
        }
    }
    Client c;
    c.base = client->base();
    c.auth = client->auth() == WebdavClient::Auth::Digest  ? Auth::Digest
             : client->auth() == WebdavClient::Auth::Basic ? Auth::Basic
                                                           : Auth::None;
    c.username = client->username();
    c.password = client->password();
    c.pinnedPem = client->pinnedPem();
    // A weak pointer keeps this function from holding the client alive once it has been dropped
    // from the cache. After that the function gives an empty value.
    std::weak_ptr<WebdavClient> weak = client;
    c.digest = [weak](const QString &method, const QString &uri) -> QString {
        const auto strong = weak.lock();
        if (!strong)
            return {};
        // `uri` is the path on the server, the link's own path included, so it is put behind the
        // base's scheme, host and port only. Asking the client, not computing the value here,
        // keeps its nonce count in step with its own requests.
        return strong->authorizationFor(method.toLatin1(), QUrl(strong->baseUrl().toString(QUrl::RemovePath) + uri));
    };
    co_return c;
}

QCoro::Task<std::optional<QByteArray>> WebdavStore::readFile(WebdavSrc_c source, qint64 maxBytes)
{
    bool ok = false;
    const qint64 id = source.src.toLongLong(&ok);
    if (source.info->type != MySrcType_e::MyId || !ok)
        co_return std::nullopt;
    const auto alive = m_alive.watch();
    // No check beforehand: the client learns its scheme from the server's challenge to the read
    // itself, which saves a request.
    auto getting = getClient(id, false);
    std::shared_ptr<WebdavClient> client = co_await getting;
    if (!alive || !client)
        co_return std::nullopt;
    const QString path = source.info->path;
    // a full address on another server is no file of this connection
    if (WebdavSrcInfo_c::isWebUrl(path) && !WvnNetManager_c::sameOrigin(QUrl(path), client->baseUrl()))
        co_return std::nullopt;
    // A file larger than `maxBytes` comes back as an error, not cut short, and so ends as nullopt.
    auto reading = client->read(path, maxBytes);
    const DavResult<QByteArray> read = co_await reading;
    if (!read) {
        logger().warning(MyLogItem(QStringLiteral("webdav加载失败"), {read.error, source.toString()}));
        co_return std::nullopt;
    }
    co_return read.value;
}

// ---------------------------------------------------------------- song-info files

QString WebdavStore::infoPath(const QString &folder)
{
    // "" and "/" both give "/.wavenest/info.json"; "/a" and "/a/" both give
    // "/a/.wavenest/info.json".
    QString f = folder.isEmpty() ? QStringLiteral("/") : folder;
    if (!f.endsWith(u'/'))
        f += u'/';
    return f + infoDir + u'/' + infoFile;
}

QString WebdavStore::locatorText(qint64 connectionId, const QString &path)
{
    // Writes the form that isOwnRelative accepts: the id in decimal and the type MyId. A change
    // here has to be made there too, or songs saved with it would be filtered out on reading.
    return WebdavSrc_c(QString::number(connectionId), WebdavSrcInfo_c(MySrcType_e::MyId, path)).toString();
}

// Reduces songs read from an info file to what lies on this connection. Each song returned has at
// least one audio source, and each of its sources parses to a path below the link; cLoadDir relies
// on both.
QList<SongEntity_c> WebdavStore::trustedSongs(const QList<SongEntity_c> &songs, qint64 connectionId)
{
    QList<SongEntity_c> out;
    // The copy is intended: it is trimmed below while the caller's list stays whole.
    for (SongEntity_c s : songs) {
        QList<SongAudioSrc_c> audio;
        for (const SongAudioSrc_c &a : std::as_const(s.audio))
            if (a.info->type == MySrcType_e::Webdav && isOwnRelative(a.src, connectionId))
                audio << a;
        if (audio.isEmpty())
            continue; // nothing of it can be played from here
        s.audio = audio;
        // An icon that points elsewhere is cleared but does not cost the song its place, unlike
        // missing audio.
        if (!s.icon.src.isEmpty() && !(s.icon.info->type == MySrcType_e::Webdav && isOwnRelative(s.icon.src, connectionId)))
            s.icon = MySrcPlain_c();
        s.video.clear();
        out << s;
    }
    return out;
}

// Tells three cases apart for callers who want to write afterwards: Read with the songs, Absent
// when there is no file, and Unreadable when records may exist but could not be had. Replacing the
// file in the last case could lose them.
QCoro::Task<DriveSongsInfo_c> WebdavStore::tryReadSongsInfo(WebdavEntity_c record, QString folder)
{
    DriveSongsInfo_c out;
    const auto alive = m_alive.watch();
    auto making = getClientByInfo(record);
    std::shared_ptr<WebdavClient> client = co_await making;
    if (!alive)
        co_return out;
    const QString path = infoPath(folder);
    // Set before the first failure can occur, so an unreadable file is still named in the answer;
    // only an absent one is taken out again.
    out.fileIds = {path};
    if (!client) {
        out.state = DriveSongsInfo_c::State::Unreadable;
        co_return out;
    }
    auto reading = client->read(path, maxInfoBytes);
    const DavResult<QByteArray> bytes = co_await reading;
    if (!bytes) {
        // a file that is not there is no file; anything else may hold records
        out.state = bytes.kind == DavError::NotFound ? DriveSongsInfo_c::State::Absent
                                                     : DriveSongsInfo_c::State::Unreadable;
        if (out.state == DriveSongsInfo_c::State::Absent)
            out.fileIds.clear();
        logger().severe(MyLogItem(QStringLiteral("读取webdav 歌曲信息失败"),
                                  {QStringLiteral("WebdavStore.tryReadSongsInfo"), bytes.error, folder}));
        co_return out;
    }
    const MyFiles::Decoded text = MyFiles::decodeAnyText(*bytes.value);
    // Bytes that are no text and text that is no song list end the same way, as Unreadable.
    const std::optional<QList<SongEntity_c>> songs =
        text.text ? SongEntity_c::listFromJsonStr(*text.text) : std::nullopt;
    if (!songs) {
        out.state = DriveSongsInfo_c::State::Unreadable;
        logger().severe(MyLogItem(QStringLiteral("读取webdav 歌曲信息失败"),
                                  {QStringLiteral("WebdavStore.tryReadSongsInfo"), QStringLiteral("undecodable"), folder}));
        co_return out;
    }
    out.state = DriveSongsInfo_c::State::Read;
    out.songs = *songs;
    co_return out;
}

// The list given becomes the whole content of the file, so a caller changing one record has to
// pass all the others too.
QCoro::Task<bool> WebdavStore::setWebdavSongsInfo(WebdavEntity_c record, QString folder, QList<SongEntity_c> songs)
{
    const auto alive = m_alive.watch();
    auto making = getClientByInfo(record);
    std::shared_ptr<WebdavClient> client = co_await making;
    if (!alive || !client)
        co_return false;
    // one PUT replaces the file whole; the server keeps the old one until the new one is in
    auto writing = client->writeBytes(infoPath(folder), SongEntity_c::listToJsonUtf8(songs),
                                      QStringLiteral("application/json"));
    const DavResult<bool> ok = co_await writing;
    if (!ok)
        logger().severe(MyLogItem(QStringLiteral("保存 webdav 歌曲信息失败"),
                                  {QStringLiteral("WebdavStore.setWebdavSongsInfo"), ok.error, folder}));
    co_return bool(ok);
}

// Uploads under a name that is free in the folder and gives the path actually used, which can
// differ from the one asked for. The names listed at the start guide the choice, and the
// create-only write settles it if another file arrives in between.
QCoro::Task<DavResult<QString>> WebdavStore::uploadNewFile(WebdavEntity_c record, QString folder, QString name,
                                                           std::function<std::unique_ptr<QIODevice>()> body,
                                                           QString contentType, MyProgressFn progress,
                                                           std::optional<MyCancelToken> cancel)
{
    const auto alive = m_alive.watch();
    // Logs the failure and hands it back, so it can be wrapped around a co_return. The captured
    // references are to parameters, which live in the coroutine's frame for as long as it runs.
    const auto fail = [&folder, &name](DavResult<QString> r) {
        logger().severe(MyLogItem(QStringLiteral("webdav 上传文件失败"), {r.error, QString(), folder + name}));
        return r;
    };
    auto making = connectRecord(record);
    const ClientAnswer answer = co_await making;
    if (!alive || !answer.client)
        co_return fail(DavResult<QString>::fail(QStringLiteral("no client"), DavError::Unreachable));
    std::shared_ptr<WebdavClient> client = answer.client;
    if (!folder.endsWith(u'/'))
        folder += u'/';
    // the names there now; a server that ignores If-None-Match is kept from replacing one by them
    QSet<QString> taken;
    auto listing = client->list(folder);
    const DavResult<QList<WebdavEntry_c>> listed = co_await listing;
    if (!alive)
        co_return DavResult<QString>::fail(QStringLiteral("the store has gone"), DavError::Cancelled);
    // A folder that is not there has no names to avoid, and the write creates it, so NotFound goes
    // on with an empty set. After another error the names are unknown and the upload stops.
    if (listed) {
        for (const WebdavEntry_c &e : *listed.value)
            taken.insert(DriveNames::takenKey(e.name));
    } else if (listed.kind != DavError::NotFound) {
        co_return fail(DavResult<QString>::fail(listed.error, listed.kind, listed.status));
    }
    // Each round that meets an existing file rules out one more name; the limit ends the loop on a
    // server that reports every name as taken.
    for (int attempt = 0; attempt < 20; ++attempt) {
        const QString free = DriveNames::freeName(name, taken);
        const QString path = folder + free;
        // `body` makes a new device for each try, so a second round sends the file from its
        // beginning.
        auto writing = client->writeDevice(path, body, contentType, progress, cancel, WebdavClient::WriteMode::CreateNew);
        const DavResult<bool> written = co_await writing;
        if (!alive)
            co_return DavResult<QString>::fail(QStringLiteral("the store has gone"), DavError::Cancelled);
        if (written)
            co_return DavResult<QString>::of(path);
        // Only a name clash is worth another round; any other failure, a cancelled upload among
        // them, is returned at once.
        if (written.kind != DavError::Exists)
            co_return fail(DavResult<QString>::fail(written.error, written.kind, written.status));
        taken.insert(DriveNames::takenKey(free)); // one came in meanwhile
    }
    co_return fail(DavResult<QString>::fail(QStringLiteral("no free name"), DavError::Exists));
}
