#pragma once

#include <QPointer>
#include <QQuickFramebufferObject>
#include <QSGRendererInterface>
#include <QtQmlIntegration/qqmlintegration.h>

#include <atomic>
#include <memory>

class AudioStore;
class WvnVideoOutput_c;

Q_MOC_INCLUDE("store/playback/audio_store.h")

// The player's picture in a view. Under the OpenGL scene graph the engine draws each
// frame into the item's framebuffer on the render thread; under the software one it
// draws into an image on a thread of its own and the item shows the latest as a
// texture, at the item's size, taking none while hidden. Under any other graphics
// API it draws nothing and the fill behind shows. Views of one output share its
// render context; the last one to go lets it go.
class WvnVideoSurface : public QQuickFramebufferObject {
    Q_OBJECT
    QML_NAMED_ELEMENT(WvnVideoSurface)
    // the audio store whose player's picture shows, fitted as it says (none: the fill)
    Q_PROPERTY(AudioStore *audio READ audio WRITE setAudio NOTIFY audioChanged)
    // frames drawn so far (people and tests look whether the picture moves)
    Q_PROPERTY(int framesDrawn READ framesDrawn NOTIFY framesDrawnChanged)

public:
    explicit WvnVideoSurface(QQuickItem *parent = nullptr);
    ~WvnVideoSurface() override;

    Renderer *createRenderer() const override;
    int framesDrawn() const { return m_framesDrawn; }
    AudioStore *audio() const;
    void setAudio(AudioStore *audio);

    enum class Backend { None, OpenGL, Software };
    // How a window drawn by `api` gets the engine's picture.
    static Backend backendFor(QSGRendererInterface::GraphicsApi api);

    // The output this view draws from: its audio store's player's unless a test sets one.
    WvnVideoOutput_c *output() const;
    static void setOutputForTests(WvnVideoOutput_c *output);

signals:
    void audioChanged();
    void framesDrawnChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *node, UpdatePaintNodeData *data) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    friend class WvnVideoRenderer;
    void follow();
    void frameDrawn();
    // its audio store's fit of the picture, as the engine's properties
    void applyFit();
    // the software way: attached on the item's thread once a frame asks for it
    void attachSoftware();
    void detachSoftware();
    void sendSoftwareSize();
    QSGNode *softwareNode(QSGNode *node);

    QPointer<WvnVideoOutput_c> m_followed;
    QMetaObject::Connection m_frames;
    QPointer<AudioStore> m_audio;
    QPointer<AudioStore> m_fitStore;
    QMetaObject::Connection m_fitLink;
    // frames drawn, counted on the render thread
    std::shared_ptr<std::atomic<int>> m_drawn;
    int m_framesDrawn = 0;
    QPointer<WvnVideoOutput_c> m_software;
    bool m_softwareAsked = false;
    quint64 m_shownSerial = 0;
};
