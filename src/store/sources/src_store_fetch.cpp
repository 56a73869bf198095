/*
 * Brings a song source into a file, from the network or from a local copy. saveAudioSrcToFile
 * looks for a cached copy, resolves the source and then either copies a file or hands over to
 * downAudioSrcToFile, where fetchInto picks the request for the kind of source. Replies are held
 * in memory or streamed to disk, but both ways end in a rename of a partial file to the target. An
 * unfit reply is reported as false, whereas a write or rename that fails on a good reply is thrown
 * and logged in downAudioSrcToFile.
 */
#include "store/sources/src_store.h"

#include "entity/record_json.h"

#include "manager/audio_player.h"
#include "manager/net_manager.h"
#include "manager/source_resolver.h"
#include "quillon/util/files.h"
#include "quillon/util/logger.h"
#include "store/playback/audio_store.h"
#include "quillon/util/log_redact.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorofuture.h>

#include <atomic>
#include <filesystem>

// Fetching a song source into a file. Every write goes to a hidden partial file
// beside the target, which takes the target's name only when it is whole.

namespace {

// A name of its own for each write, hidden so that no listing takes it for a finished file.
QString partialPathFor(const QString &target)
{
    // Atomic because names are made both on workers and on the calling thread. For /m/a.mp3 in
    // process 812 the first name is /m/.a.mp3.812-0.part; staying in the same folder keeps the
    // final step a plain rename.
    static std::atomic<quint64> next{0};
    const QFileInfo fi(target);
    return fi.absolutePath() + QStringLiteral("/.") + fi.fileName()
        + QStringLiteral(".%1-%2.part").arg(QCoreApplication::applicationPid()).arg(next.fetch_add(1));
}

// Gives the partial file the target's name, replacing an older file there.
bool commitPartial(const QString &partial, const QString &target, QString *error)
{
    std::error_code ec;
    // std::filesystem::rename replaces an existing target, which QFile::rename refuses to do. The
    // form with an error code reports failure without throwing.
    std::filesystem::rename(std::filesystem::path(QFile::encodeName(partial).toStdString()),
                            std::filesystem::path(QFile::encodeName(target).toStdString()), ec);
    if (ec) {
        *error = QString::fromStdString(ec.message());
        return false;
    }
    return true;
}

// Runs a blocking write of the partial file on a worker, then commits it; the error text, empty on success.
template<class Write> QCoro::Task<QString> writeWholeAsync(QString target, Write write)
{
    // The callable is copied into the worker, so it must own what it captures; a reference to a
    // caller's local could outlive it.
    auto work = QtConcurrent::run([target, write] {
        QDir().mkpath(QFileInfo(target).absolutePath());
        const QString partial = partialPathFor(target);
        QString error = write(partial);
        // The commit is tried only after a write without error. The fallback text matters because
        // an empty string means success here and would hide a failed rename.
        if (error.isEmpty() && !commitPartial(partial, target, &error))
            error = error.isEmpty() ? QStringLiteral("rename failed") : error;
        if (!error.isEmpty())
            QFile::remove(partial);
        return error;
    });
    co_return co_await work;
}

QCoro::Task<QString> writeBytes(QString target, QByteArray bytes)
{
    const auto write = [bytes](const QString &partial) {
        QFile f(partial);
        // The flush brings a late write error, such as a full disk, to light while it can still be
        // returned. The file is closed when the lambda ends, before the rename.
        if (!f.open(QIODevice::WriteOnly) || f.write(bytes) != bytes.size() || !f.flush())
            return f.errorString();
        return QString();
    };
    auto task = writeWholeAsync(target, write);
    co_return co_await task;
}

QCoro::Task<QString> copyFile(QString source, QString target)
{
    const auto write = [source](const QString &partial) {
        QFile in(source);
        // QFile::copy does not overwrite, so it depends on the partial name being new.
        if (!in.copy(partial))
            return in.errorString();
        return QString();
    };
    auto task = writeWholeAsync(target, write);
    co_return co_await task;
}

bool isExactly200(const MyNetResp &resp)
{
    // Other success codes are refused too: a 206, for example, carries only a part of the file.
    return resp && resp->statusCode == 200;
}

// A reply held in memory: written when it is a 200 with a body.
QCoro::Task<bool> keepBody(MyNetResp resp, QString target)
{
    if (!isExactly200(resp) || !resp->bytes() || resp->bytes()->isEmpty())
        co_return false;
    const QString error = co_await writeBytes(target, *resp->bytes());
    // The reply itself was good, so a disk failure is thrown to reach the log and not mistaken for
    // an unfit reply.
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return true;
}

// A reply streamed into the partial file: kept when it is a 200 with a body.
QCoro::Task<bool> downloadInto(QString url, MyHeaders headers, QString target, SrcStore::ProgressFn progress)
{
    const QString partial = partialPathFor(target);
    MyNetArgs args;
    args.header(headers);
    auto fetch = WvnNetManager_c::to().download(url, partial, progress, args);
    const MyNetResp resp = co_await fetch;
    QString error;
    // The size is asked after the download has ended, and a file that was never made counts as 0.
    // An empty body is thus refused even with a 200.
    const bool whole = isExactly200(resp) && QFileInfo(partial).size() > 0;
    if (whole && commitPartial(partial, target, &error))
        co_return true;
    // Reached after an unfit reply as well as after a failed rename; only the rename leaves an
    // error text and therefore throws.
    QFile::remove(partial);
    if (!error.isEmpty())
        throw std::runtime_error(error.toStdString());
    co_return false;
}

QCoro::Task<bool> fetchInto(MySrcPlain_c source, QString target, SrcStore::ProgressFn progress)
{
    const QString url = source.src;
    // The info pointer is followed without a test, so the source must carry one.
    switch (source.info->type) {
    case MySrcType_e::Bili: {
        MyNetArgs args;
        // This kind is held in memory as bytes and passed to keepBody, so the whole song occupies
        // memory until it is written.
        args.responseType(MyResponseType_e::bytes).onReceiveProgress(progress);
        auto get = WvnNetManager_c::to().bili_get(url, MyHeaders(), args);
        const MyNetResp resp = co_await get;
        co_return co_await keepBody(resp, target);
    }
    case MySrcType_e::UrlLink: {
        auto fetch = downloadInto(url, MyHeaders(), target, progress);
        co_return co_await fetch;
    }
    case MySrcType_e::AliDrive: {
        // The headers are asked for at each fetch and awaited before the download starts.
        auto asking = WvnNetManager_c::getAliDriveMediaHeaders(url);
        const MyHeaders headers = co_await asking;
        auto fetch = downloadInto(url, headers, target, progress);
        co_return co_await fetch;
    }
    case MySrcType_e::BaiduPan: {
        const MyHeaders headers = co_await WvnNetManager_c::getBaiduPanHeaders();
        auto fetch = downloadInto(url, headers, target, progress);
        co_return co_await fetch;
    }
    case MySrcType_e::Webdav: {
        // a GET of the file with the connection's own authorization
        const SongAudioSrc_c audio(source.src, SongAudioSrcInfo_c(MySrcType_e::Webdav));
        auto addressing = SourceResolver::parseUseAudioSrcToPathAndHeaders(audio);
        auto [location, headers] = co_await addressing;
        // Without an address there is nothing to request; the caller gets none and no log entry.
        if (!location)
            co_return false;
        auto fetch = downloadInto(*location, headers.value_or(MyHeaders()), target, progress);
        co_return co_await fetch;
    }
    case MySrcType_e::MyLink:
    case MySrcType_e::MyId: {
        MyNetArgs args;
        args.header(WvnNetManager_c::getMySrcHeaders(url)).responseType(MyResponseType_e::bytes).onReceiveProgress(progress);
        auto get = WvnNetManager_c::to().myGet(url, true, args);
        const MyNetResp resp = co_await get;
        co_return co_await keepBody(resp, target);
    }
    case MySrcType_e::MyCos: {
        MyNetArgs args;
        args.responseType(MyResponseType_e::bytes).onReceiveProgress(progress);
        auto get = WvnNetManager_c::to().get(url, WvnNetManager_c::getMyCosHeaders(url), args);
        const MyNetResp resp = co_await get;
        co_return co_await keepBody(resp, target);
    }
    default:
        // Local kinds end here, since they are copied by saveAudioSrcToFile and not fetched.
        co_return false;
    }
}


} // namespace

QCoro::Task<std::optional<QString>> SrcStore::downAudioSrcToFile(MySrcPlain_c source, QString target,
                                                                 ProgressFn onReceiveProgress)
{
    try {
        auto fetch = fetchInto(source, target, onReceiveProgress);
        // A false result falls through to the none at the end, without a log entry.
        if (co_await fetch)
            co_return target;
    } catch (const std::exception &e) {
        // The source's text passes through LogRedact before it goes into the log.
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("下载到文件失败"),
                                    {QStringLiteral("SrcStore.downAudioSrcToFile"), LogRedact::apply(source.toString()),
                                     target, QString::fromUtf8(e.what())}));
    }
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> SrcStore::saveAudioSrcToFile(SongAudioSrc_c source, QString target,
                                                                 ProgressFn onReceiveProgress)
{
    // the player's road, over this store's audio cache
    WvnPlayerPorts ports;
    // Without an audio store the ports keep their defaults. In either case the source port is
    // replaced by this store, so the search runs over its own caches.
    if (AudioStore *audio = AudioStore::to())
        ports = audio->player->ports();
    ports.src = this;
    SourceResolver resolver(ports);
    auto search = resolver.tryGetCacheSrc(source, std::nullopt, false, false);
    const SourceResolver::CacheSrc local = co_await search;
    // A cached copy takes the place of the requested source for everything that follows.
    const SongAudioSrc_c copy = local.audio ? *local.audio : source;

    auto resolving = resolver.mediaSrcToUrl(copy);
    const SourceResolver::Resolved resolved = co_await resolving;
    if (!resolved.second)
        co_return std::nullopt;
    // When resolving yields a list, only its first entry is saved; with no list or an empty one,
    // the source from the search is used as it is.
    const SongAudioSrc_c r = resolved.first && !resolved.first->audio.isEmpty() ? resolved.first->audio.first() : copy;
    const MySrcType_e type = r.info->type;

    if (WvnFileCacheManager_c::isNetworkKind(type)) {
        // The fetch takes a plain source, so the info is passed on as its base type; the pointer
        // is shared, not copied.
        const MySrcPlain_c plain(r.src, std::static_pointer_cast<MySrcInfo_c>(r.info));
        auto fetch = downAudioSrcToFile(plain, target, onReceiveProgress);
        co_return co_await fetch;
    }
    if (type == MySrcType_e::Local || type == MySrcType_e::LocalCache) {
        // The file may have gone since it was recorded. This ends quietly, while a copy that fails
        // is logged.
        if (!QFileInfo(r.src).isFile())
            co_return std::nullopt;
        const QString error = co_await copyFile(r.src, target);
        if (error.isEmpty())
            co_return target;
        EntityLog::srcStore().severe(MyLogItem(QStringLiteral("文件复制失败"), {error, r.src, target}));
        co_return std::nullopt;
    }
    // The id becomes a folder name, so only decimal digits are let through: 42 leads to the folder
    // 42 in the audio cache, while text with slashes or dots cannot lead elsewhere.
    if (type == MySrcType_e::LocalCacheId && MyFiles::isDecimalId(r.src)) {
        const QString folder = audioCache().getCacheDirPath() + u'/' + r.src + u'/';
        if (!QFileInfo(folder).isDir())
            co_return std::nullopt;
        auto listing = MyFiles::listFilesAsync(folder);
        const QStringList files = co_await listing;
        for (const QString &file : files) {
            // Other files of the entry are passed over by their name.
            if (!MyFiles::getFileName(file).startsWith(QLatin1String("audio")))
                continue;
            const QString error = co_await copyFile(file, target);
            if (error.isEmpty())
                co_return target;
            // The loop goes on after a failed copy, so another audio file of the same entry still
            // gets its turn.
            EntityLog::srcStore().severe(MyLogItem(QStringLiteral("文件复制失败"), {error, file, target}));
        }
    }
    // Also the end for the kinds handled by none of the branches above.
    co_return std::nullopt;
}
