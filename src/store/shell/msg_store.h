#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>

#include <functional>
#include <map>
#include <optional>

enum class PositionDirection_e { Left, Right };

// One running task as its owner shows it on the running-task panel.
struct MsgItem_c {
    QString svgName; // an icon of the kit's set
    QString msg;     // the owner may replace it, then refresh the store
    std::function<void(int id, const MsgItem_c &item)> onTap;
};

// The running-task panel's store: the entries of the long-running tasks of the moment
// (ids count from 0 and are never reused in a run), whether the panel shows or is
// spread, and where its collapsed tab sits. Every change ends with `changed`.
class MsgStore : public QObject {
    Q_OBJECT
    Q_PROPERTY(double top READ top NOTIFY changed)
    // the tab was dropped somewhere by the user; before that it rests at the bottom
    Q_PROPERTY(bool placed READ placed NOTIFY changed)
    Q_PROPERTY(bool onRight READ onRight NOTIFY changed)
    Q_PROPERTY(bool isShow READ isShow NOTIFY changed)
    Q_PROPERTY(bool isSpread READ isSpread NOTIFY changed)
    Q_PROPERTY(int count READ count NOTIFY changed)
    Q_PROPERTY(QString firstSvgName READ firstSvgName NOTIFY changed)
    Q_PROPERTY(QVariantList items READ itemList NOTIFY changed)
    // whether the panel is drawn: shown, with at least one entry
    Q_PROPERTY(bool visible READ visible NOTIFY changed)
public:
    static constexpr double firstTop = 300;        // logical pixels
    static constexpr double bottomMarginUnits = 50; // design units

    explicit MsgStore(QObject *parent = nullptr);
    ~MsgStore() override;

    // The registered store; nullptr before one is built.
    static MsgStore *to();

    // Sets the first values and registers this store.
    void buildInstance();

    int insert(MsgItem_c item);
    // The entry of `id`, none when it is gone. Changing its text: change it, then refresh().
    MsgItem_c *getItem(int id);
    bool remove(int id);
    void refresh();

    Q_INVOKABLE void show();
    Q_INVOKABLE void hide();
    void onClose() { hide(); }
    Q_INVOKABLE void spreadOpen();
    Q_INVOKABLE void spreadClose();
    // The spread panel's "清空": entries belong to their owners, so it only refreshes.
    Q_INVOKABLE void clearTapped() { refresh(); }
    // Runs the entry's own tap with its id.
    Q_INVOKABLE void tapItem(int id);
    // The collapsed tab dropped with its top-left at (x, y) in a window `width` × `height`
    // with a safe-area top inset `topInset`; `unit` pixels per design unit.
    Q_INVOKABLE void dropTab(double x, double y, double width, double height, double topInset, double unit);

    double top() const { return m_top; }
    bool placed() const { return m_placed; }
    // Where the collapsed tab `tabHeight` high stands in a window `height` high: where it
    // was dropped, else in the bottom corner, 50 units above the window's bottom, where
    // pages keep their margin (in the middle of the edge it hid lyric and list texts).
    Q_INVOKABLE double tabTop(double height, double tabHeight, double unit) const;
    PositionDirection_e direction() const { return m_direction; }
    bool onRight() const { return m_direction == PositionDirection_e::Right; }
    bool isShow() const { return m_isShow; }
    bool isSpread() const { return m_isSpread; }
    int count() const { return int(m_items.size()); }
    int nextId() const { return m_nextId; }
    QString firstSvgName() const;
    QVariantList itemList() const;
    bool visible() const { return m_isShow && !m_items.empty(); }

signals:
    void changed();

private:
    double m_top = firstTop;
    bool m_placed = false;
    PositionDirection_e m_direction = PositionDirection_e::Left;
    bool m_isShow = true;
    bool m_isSpread = false;
    int m_nextId = 0;
    std::map<int, MsgItem_c> m_items; // ids only grow: key order is insertion order
};
