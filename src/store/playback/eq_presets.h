#pragma once

#include "store/playback/audio_settings.h"
#include "quillon/util/json_fwd.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <qcoro/qcorotask.h>

#include <optional>

struct MyEQPageListRead_c;

// One equaliser preset: a name and its ordered bands.
struct MyEQConfigPage_c {
    QString name = QStringLiteral("[未知]");
    QString depict;
    QList<MyEQConfigItem_c> list;

    // "list" holds the JSON text of the band array. Throws on a value that is not an
    // object, a "list" that is missing, not text or not JSON, or a band of the wrong
    // form; a "list" that is JSON but not an array gives a preset without bands.
    static MyEQConfigPage_c fromJson(const Json &j);
    Json toJson() const;

    // The one preset the program ships, shown whenever no stored list can be read.
    static QList<MyEQConfigPage_c> builtIn();

    static constexpr double minGain = MyEQConfigItem_c::minGain;
    static constexpr double maxGain = MyEQConfigItem_c::maxGain;
    static constexpr double maxFrequency = 20000; // the frequency editor's bound
    // The most bands a preset takes from an import: the engine runs one filter per band.
    static constexpr int maxBands = 100;
    static double clampGain(double gain);
    // A band made on the equaliser page.
    static MyEQConfigItem_c band(double frequency, double gain);

    // "31.00/0.00; " per band, a line break after every third band.
    static QString exportText(const QList<MyEQConfigItem_c> &bands);
    // The (frequency, clamped gain) pairs of an import text, in text order.
    static QList<QPair<double, double>> parseImport(const QString &text);
    // Merges (frequency, gain) pairs into the bands, each as if in turn: put in before the
    // first band of a higher frequency, or give a band of the same frequency the new
    // gain, or appended. One sort, whatever the order of the bands.
    static void mergeBands(QList<MyEQConfigItem_c> &bands, const QList<QPair<double, double>> &pairs);

    // The stored preset list (row 1130014).
    static QCoro::Task<MyEQPageListRead_c> loadPagelist();
    // The stored chosen index (row 1130015); none for no row, a failed read or not a whole number.
    static QCoro::Task<std::optional<qint64>> loadEQPageIndex();
    // Each writes its row; true when it was stored. `kept` are stored entries the
    // page could not read, written back unchanged after the presets.
    static QCoro::Task<bool> savePagelist(QList<MyEQConfigPage_c> pages, QStringList kept = {});
    static QCoro::Task<bool> saveEQPageIndex(int index);
    static QCoro::Task<bool> saveEQlist(QList<MyEQConfigItem_c> bands);
};

// What a read of the stored preset list found.
struct MyEQPageListRead_c {
    enum class State {
        Missing,    // no row (or an empty one)
        Read,       // an array: the presets it holds
        Unreadable, // the read failed, or the row is not a JSON array
    };
    State state = State::Missing;
    QList<MyEQConfigPage_c> pages; // the entries that could be read, in order
    QStringList kept;              // the entries that could not, as their JSON text
    QList<int> keptAt;             // and their places in the stored array
    QString error;                 // why the row or its first bad entry could not be read

    // Decodes a row's text; logs what it cannot read.
    static MyEQPageListRead_c decode(const QString &text);
    // A stored chosen index as an index of `pages`: entries kept out before it
    // shift it down; one that names a kept-out entry gives 0.
    qint64 pageIndex(qint64 storedIndex) const;
};
