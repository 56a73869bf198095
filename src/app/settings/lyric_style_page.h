#pragma once

#include <QColor>
#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <qcoro/qcorotask.h>

#include <functional>

class ThemeStore;

// One of the four lyric style pages as QML makes it: the rows of its blocks, each over
// one field of the theme store's record; every change goes through the record's setter
// (which clamps) and the theme store's operation for the page (which stores it and, for
// the three overlay records, sends it to the desktop lyric) at once.
class WvnLyricStylePage : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its route")
    // "desktop", "statuBar", "barrage" or "scroll"
    Q_PROPERTY(QString style READ style WRITE setStyle NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString tip READ tip NOTIFY changed)
    // {block ("text", "list", "position"), type, key, title, secondary, value, label, color, isSet}
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
public:
    explicit WvnLyricStylePage(ThemeStore *theme, QObject *parent = nullptr);

    // The controls of a page: each reads its field afresh and applies a value (null:
    // the field's default) through the record's setter.
    struct Control {
        QString block;
        QString type; // "step", "shadow", "offset", "color", "switch", "align", "slider"
        QString key;
        QString title;
        QString secondary;
        double step = 0;   // "step": the minus and plus buttons' amount
        double scale = 1;  // "slider": the field is the bar's value times this
        QString labelKind; // "step": "count", "whole" or "decimal"
        QColor defaultColor; // "color": the swatch and the sheet's start when unset; invalid: the theme's
        bool presetDefault = true; // "color": the default colour offered as the sheet's one preset
        std::function<QVariant()> get;
        std::function<void(const QVariant &)> apply;
        // applies without writing the row: a slider still being dragged
        std::function<void(const QVariant &)> preview;
    };

    QString style() const { return m_style; }
    void setStyle(const QString &style);
    QString title() const;
    QString tip() const;
    QVariantList rows() const;
    const QList<Control> &controls() const { return m_controls; }

    Q_INVOKABLE void step(const QString &key, int direction);
    Q_INVOKABLE void resetField(const QString &key);
    // A slider's position from 0 to 1. Applied at once; its row is written once the
    // slider settles (a tap, the end of a drag), not at every step of the drag.
    Q_INVOKABLE void slide(const QString &key, double position, bool settled = true);
    Q_INVOKABLE void toggle(const QString &key);
    // an alignment code (1 start, 2 centre, 3 end) or a shadow (the kit's enumeration)
    Q_INVOKABLE void choose(const QString &key, int value);
    Q_INVOKABLE void pickColor(const QString &key);
    void setColor(const QString &key, const QColor &color);
    // Asks first; confirming applies a fresh record.
    Q_INVOKABLE void askReset();
    void resetAll();

signals:
    void changed();

private:
    const Control *find(const QString &key) const;
    void build();
    QPointer<ThemeStore> m_theme;
    QString m_style;
    QList<Control> m_controls;
};
