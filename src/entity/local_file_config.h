#pragma once

#include "entity/song_sort.h"
#include "quillon/util/json_fwd.h"
#include "quillon/util/setting_codec.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

// How the scan finds files: by walking the folders, or (not on this system) through
// an index of the system, which finds nothing. Stored as BySoft 1, FastBySystem 2.
enum class WvnLocalFileFindType_e { BySoft, FastBySystem };
// Whether a scan computes file digests. Stored as None 1, Increment 2.
enum class SongHashCalcType_e { None, Increment };

// What the local library scans and how its list is sorted, kept as JSON in one
// settings row.
class WvnLocalFileConfig_c {
public:
    static const QStringList defaultFileEXT; // 35 patterns, "\.mp3" first
    static constexpr double defaultStoreLimitSize = 512000.0; // 500 KB

    QStringList paths;       // folders to scan; empty: the home folder and mounted volumes
    QStringList ignorePaths; // folders and files the scan leaves out (whole path segments)
    WvnLocalFileFindType_e findType = WvnLocalFileFindType_e::BySoft;
    double limitSize = -1.0; // bytes; zero or less: no minimum
    MySortOrder_e order = MySortOrder_e::Asc;
    WvnLocalFileSortType_e type = WvnLocalFileSortType_e::Name;
    SongHashCalcType_e calcHashType = SongHashCalcType_e::None;

    explicit WvnLocalFileConfig_c(QStringList ignorePaths = {}, QStringList paths = {},
                                  WvnLocalFileFindType_e findType = WvnLocalFileFindType_e::BySoft,
                                  double limitSize = -1.0, QStringList fileEXT = defaultFileEXT,
                                  MySortOrder_e order = MySortOrder_e::Asc,
                                  WvnLocalFileSortType_e type = WvnLocalFileSortType_e::Name,
                                  SongHashCalcType_e calcHashType = SongHashCalcType_e::None);
    // The playlist store's first value: no folders, 500 KB minimum.
    static WvnLocalFileConfig_c storeDefault();

    // Reads a stored map. "fileEXT" is not read (the built-in list stays). A field of the
    // wrong type throws; fromJsonStr keeps the other fields.
    static WvnLocalFileConfig_c fromJson(const Json &map);
    // Never fails: text that is no JSON object gives the defaults; a field of the wrong
    // type keeps its default while the other fields are read. Both log SEVERE
    // "Json 解析失败" with the error and the text.
    static WvnLocalFileConfig_c fromJsonStr(const QString &text);
    Json toJson() const; // eight keys; "limitSize" always with a fraction part
    QString toString() const;

    const QStringList &fileEXT() const { return m_fileEXT; }
    const std::optional<QRegularExpression> &fileEXTReg() const { return m_fileEXTReg; }
    void setFileEXT(QStringList list);
    // Compiles the patterns, each anchored at the end; a fragment that does not compile
    // keeps the previous pattern (logged SEVERE "初始化匹配文件后缀失败").
    void initFileEXTReg();

    bool isAllow_fileEXT(const QString &path) const;
    // The size rule on a known size (-1 for a missing file).
    bool isAllow_sizeOf(qint64 size) const { return limitSize <= 0 || (size >= 0 && double(size) >= limitSize); }
    // Blocking: reads the file's size.
    bool isAllowNow(const QString &path) const;
    QCoro::Task<bool> isAllow_size(QString path) const;
    QCoro::Task<bool> isAllow(QString path) const;

    static int toCode(WvnLocalFileFindType_e t) { return t == WvnLocalFileFindType_e::BySoft ? 1 : 2; }
    static int toCode(SongHashCalcType_e t) { return t == SongHashCalcType_e::None ? 1 : 2; }
    static QString logName(WvnLocalFileFindType_e t);
    static QString logName(SongHashCalcType_e t);

    bool operator==(const WvnLocalFileConfig_c &o) const;

private:
    QStringList m_fileEXT;
    std::optional<QRegularExpression> m_fileEXTReg;
};

template<> struct MySettingCodec<WvnLocalFileConfig_c> {
    static QString text(const WvnLocalFileConfig_c &c) { return c.toString(); }
    // Loading gives the built-in extension list whatever the row holds.
    static std::optional<WvnLocalFileConfig_c> value(const QString &text);
};
