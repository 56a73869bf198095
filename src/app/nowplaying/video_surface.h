#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QtQmlIntegration/qqmlintegration.h>

#include <atomic>
#include <memory>

class AudioStore;
class WvnVideoOutput_c;

// The player's picture in a view: the engine draws each frame into the item's
// framebuffer on the scene graph's render thread. Needs the OpenGL scene graph; under
// any other (the software one offscreen) it draws nothing and the fill behind shows.
// Views of one output share its render context; the last one to go lets it go.
class WvnVideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnVideoSurface)
    // frames drawn so far (people and tests look whether the picture moves)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit WvnVideoSurface(QQuickItem *parent = nullptr);
    ~WvnVideoSurface() override;

    Renderer *createRenderer() const override;
    int framesDrawn() const { return m_framesDrawn; }

    // The output views draw from: the audio store's player's unless a test sets one.
    static WvnVideoOutput_c *output();
    static void setOutputForTests(WvnVideoOutput_c *output);

signals:
    void framesDrawnChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;

private:
    friend class WvnVideoRenderer;
    void follow();
    void frameDrawn();
    // the audio store's fit of the picture, as the engine's properties
    void applyFit();

    QPointer<WvnVideoOutput_c> m_followed;
    QMetaObject::Connection m_frames;
    QPointer<AudioStore> m_fitStore;
    QMetaObject::Connection m_fitLink;
    // frames drawn, counted on the render thread
    std::shared_ptr<std::atomic<int>> m_drawn;
    int m_framesDrawn = 0;
};
