#pragma once

#include "entity/webdav_entity.h"
#include "manager/net_manager.h"
#include "quillon/store/store.h"
#include "store/drives/upload_pipeline.h"
#include "store/user/user_ports.h"
#include "plugin/webdav/webdav_client.h"

#include <QHash>
#include <QSet>
#include <QPointer>

#include <memory>

class MyLogger;

// The user's WebDAV connections: the own list (settings row 1140000 and the
// service), records by id (decrypted, cached, kept in the webdav collection),
// clients by id, the service calls, the song-info files of folders and the one
// running WebDAV upload. It is also the program's way to a connection's client
// for addresses and request headers.
class WebdavStore : public MyStore, public IUserSessionHooks, public IWebdavClientsPort {
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY listChanged)
public:
    explicit WebdavStore(QObject *parent = nullptr);
    ~WebdavStore() override;
    static WebdavStore *to();

    static const MyLogger &logger(); // "WebdavStore"
    static const QString infoDir;    // ".wavenest"
    static const QString infoFile;   // "info.json"

    const QList<WebdavEntity_c> &list_my() const { return m_listMy; }
    int count() const { return int(m_listMy.size()); }
    void set_list_my(QList<WebdavEntity_c> list);

    // The RSA private key (PEM, PKCS#1 or PKCS#8) of the service's encrypted fields:
    // a deployment setting, read from the file WAVENEST_WEBDAV_KEY_FILE names unless set here.
    void setFieldKeyPem(const QString &pem) { m_keyPem = pem; }
    QString fieldKeyPem() const;
    // One encrypted field: hexadecimal of one RSA block (PKCS#1 v1.5); none when it fails.
    static std::optional<QString> decryptField(const QString &hex, const QString &keyPem);

    // --- the service
    QCoro::Task<bool> load_createListInfo(MyLoadPlain_e plan = MyLoadPlain_e::NetOrCache);
    QCoro::Task<std::optional<WebdavEntity_c>> get_webdavItem(qint64 id);
    QCoro::Task<std::optional<WebdavEntity_c>> load_webdavItem(qint64 id);
    QCoro::Task<bool> post_addCreate(WebdavEntity_c record);
    QCoro::Task<bool> post_setWebdav(WebdavEntity_c record);
    QCoro::Task<bool> post_removeCreate(WebdavEntity_c record);
    void clearCache();

    // --- clients
    // A client and, without one, why: in the user's words.
    struct ClientAnswer {
        std::shared_ptr<WebdavClient> client;
        QString why;
    };
    // A new client of a record; checked (an authenticated request) unless asked not to.
    QCoro::Task<ClientAnswer> connectRecord(WebdavEntity_c record, bool appendToCache = true, bool doCheck = true);
    QCoro::Task<std::shared_ptr<WebdavClient>> getClientByInfo(WebdavEntity_c record, bool appendToCache = true,
                                                               bool doCheck = true);
    // The client of a connection id: the cached one, else one made from the user's own
    // record (which comes in the clear), else from the record fetched by id.
    QCoro::Task<ClientAnswer> clientOf(qint64 id, bool doCheck = true);
    QCoro::Task<std::shared_ptr<WebdavClient>> getClient(qint64 id, bool doCheck = true);
    // IWebdavClientsPort: a checked client checks even when cached, so the scheme and
    // nonce are fresh for the headers made from it.
    QCoro::Task<std::optional<Client>> getClient(WebdavSrc_c source, bool doCheck) override;
    QCoro::Task<std::optional<QByteArray>> readFile(WebdavSrc_c source, qint64 maxBytes) override;
    // Why a connection without a client has none: the text "webdav连接失败" and the reason.
    static QString failureTip(const QString &why);

    // --- a folder's song-info file
    static QString infoPath(const QString &folder);
    static constexpr qint64 maxInfoBytes = 8LL << 20;
    QCoro::Task<DriveSongsInfo_c> tryReadSongsInfo(WebdavEntity_c record, QString folder);
    QCoro::Task<bool> setWebdavSongsInfo(WebdavEntity_c record, QString folder, QList<SongEntity_c> songs);
    // The stored songs of a connection kept only as they can be trusted: WebDAV sources
    // of this connection with a path below its link (never an absolute URL).
    static QList<SongEntity_c> trustedSongs(const QList<SongEntity_c> &songs, qint64 connectionId);

    // --- uploads
    // Writes a new file into a folder: under `name`, or under the first free
    // "name (n)" when the folder holds one of that name already, so nothing on the
    // server is ever replaced. The path written, or why not (logged).
    QCoro::Task<DavResult<QString>> uploadNewFile(WebdavEntity_c record, QString folder, QString name,
                                                  std::function<std::unique_ptr<QIODevice>()> body,
                                                  QString contentType = {}, MyProgressFn progress = {},
                                                  std::optional<MyCancelToken> cancel = std::nullopt);
    OutDriveUploadController_c *runningUpload() const { return m_upload; }
    // the one upload of the folder pages (DriveUploadRun)
    QPointer<OutDriveUploadController_c> &uploadSlot() { return m_upload; }
    // The locator text of a path on a connection (kind MyId, text the id).
    static QString locatorText(qint64 connectionId, const QString &path);

    // IUserSessionHooks
    QCoro::Task<> signIn_todo(bool isInitApp) override;
    QCoro::Task<> signOut_todo() override;
    // whether the user is signed in and whether start-up runs offline (the user store's and settings' answers)
    std::function<bool()> isSignedIn;
    std::function<bool()> offlineStart;

signals:
    void listChanged();

private:
    QCoro::Task<bool> readOwnRow();
    QCoro::Task<bool> loadOwnFromService(MyObj_c<bool> *noReply);
    // False when a field could not be read (it stays as received).
    bool decryptRecord(WebdavEntity_c &record) const;

    QList<WebdavEntity_c> m_listMy;
    QHash<qint64, std::shared_ptr<WebdavClient>> m_clients;
    QHash<qint64, WebdavEntity_c> m_records;
    QSet<qint64> m_unreadable; // records whose credentials could not be decrypted
    QPointer<OutDriveUploadController_c> m_upload;
    QString m_keyPem;
    AliveToken m_alive;
};
