/*
 * Edits the equaliser's presets and their bands, and passes changes on to the player and to
 * storage. The page's initDo fills m_presets and m_chosen and shows the chosen preset's bands;
 * from then on an edit changes the band list first, and saveList copies it into m_presets, feeds
 * the audio store and writes to storage. The preset sheet edits its own copy of the presets but
 * sets the page's m_chosen directly, and showSelectPage takes both up when the sheet closes. Text
 * prompts and sheets are awaited in coroutines, so code that touches the object afterwards first
 * checks an alive watch taken before the wait.
 */
#include "app/settings/eq_page.h"

#include "app/shell/route_table.h"
#include "app/shell/text_input_page.h"
#include "quillon/manager/popup.h"
#include "quillon/manager/sheet.h"
#include "store/playback/audio_store.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cmath>

namespace {

// Two decimals, no unit: 31.5 gives "31.50". The same text fills the row, the removal tip and the
// frequency editor's input.
QString eqHz(double frequency)
{
    return QString::number(frequency, 'f', 2);
}

// Opens the text input page; gives the text once `check` has nothing against it
// (its answer is the toast), none when the page was left otherwise.
QCoro::Task<std::optional<QString>> askEqText(QString title, QString tip, QString text,
                                              std::function<QString(const QString &)> check)
{
    TextInputPageOptions o;
    o.title = std::move(title);
    o.tip = std::move(tip);
    o.text = std::move(text);
    // Shared by this coroutine and the confirm callback, so the value outlives whichever of them
    // goes first. It stays empty unless a text passes the check, and that emptiness is what the
    // caller gets when the page is left another way.
    auto accepted = std::make_shared<std::optional<QString>>();
    o.onConfirm = [check = std::move(check), accepted](TextInputPageArg_c *arg) {
        const QString typed = arg->bindStr() ? arg->bindStr()->value() : QString();
        const QString error = check(typed);
        // A refused text leaves the page open, so the user can correct it and confirm again.
        if (!error.isEmpty()) {
            MyPopup::showSWinToast(error);
            return;
        }
        *accepted = typed;
        // Closed only after the answer is stored, because the coroutine reads it as soon as the
        // route ends.
        arg->close();
    };
    // The route gets a bare pointer; the object is owned here and lives until the wait below is
    // over.
    auto arg = std::make_unique<TextInputPageArg_c>(o);
    auto opening = WvnRoute_c::toNamed(QStringLiteral("/global/textInput"), QVariant::fromValue<QObject *>(arg.get()));
    co_await opening;
    co_return *accepted;
}

// Only a text of zero length is turned away; nothing is trimmed, so spaces count as input.
QString eqNotEmpty(const QString &text)
{
    return text.isEmpty() ? QStringLiteral("请输入内容") : QString();
}

// A number the editors take: finite, within [low, high]; none otherwise.
std::optional<double> eqNumberIn(const QString &text, double low, double high)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(v) || v < low || v > high)
        return std::nullopt;
    return v;
}

// Shows a content sheet of the shell whose content gets `owner` as "sheet"; `shown`
// is set to the sheet while it is open.
QCoro::Task<> showEqSheet(QString title, const char *file, QObject *owner, QPointer<MySheet> *shown, bool max)
{
    // Connected before the sheet is asked for, so its opening is not missed. The first sheet
    // opened is taken, and later ones on top of it are ignored while the pointer is set. `shown`
    // points into the owner, and with the owner as context the connection ends before that pointer
    // can dangle.
    auto onOpened = QObject::connect(&MySheets::get(), &MySheets::sheetOpened, owner, [shown](MySheet *s) {
        if (!*shown)
            *shown = s;
    });
    MyBottomSheetOptions options;
    if (max)
        options.sizeBuilder = [](double h) { return std::optional(MySheetRules::bottomSheetMaxSize(h)); };
    options.contentProperties = {{QStringLiteral("sheet"), QVariant::fromValue<QObject *>(owner)}};
    auto showing = MySheets::showBottomSheet(std::move(title), WvnRoute_c::shellPage(QString::fromLatin1(file)),
                                             std::move(options));
    co_await showing;
    // Without this, a pointer that has become null again would catch the next sheet opened by
    // anyone, for as long as the owner lives.
    QObject::disconnect(onOpened);
}

void closeEqSheet(const QPointer<MySheet> &sheet)
{
    // The pointer is null before the sheet opens and after it is destroyed; the closed test makes
    // a second tap on a button do nothing.
    if (sheet && !sheet->isClosed())
        MySheets::get().close(sheet);
}

} // namespace

// ---------------------------------------------------------------- band editor

WvnEqGainEditor::WvnEqGainEditor(double gain, std::function<void(double)> onConfirm, QObject *parent)
    : QObject(parent)
    , m_value(MyEQConfigPage_c::clampGain(gain))
    , m_onConfirm(std::move(onConfirm))
{
}

QString WvnEqGainEditor::valueText() const
{
    return QString::number(m_value, 'f', 2) + QStringLiteral(" db");
}

void WvnEqGainEditor::step(double delta)
{
    // Goes through setTo for the rounding and the limits: at 19.95 a step of 0.1 asks for 20.05
    // and ends at 20.
    setTo(m_value + delta);
}

void WvnEqGainEditor::setTo(double gain)
{
    // NaN has no place between the limits and differs even from itself, so it is dropped before
    // the rounding and the comparison.
    if (std::isnan(gain))
        return;
    // 0.1 steps add up in binary: keep the value on the hundredths it shows
    const double v = MyEQConfigPage_c::clampGain(std::round(gain * 100) / 100);
    // Exact comparison works because earlier results were rounded the same way: 0.1 + 0.2 gives
    // 0.30000000000000004, rounds to 30 hundredths and is stored as 0.3. Staying silent on an
    // equal value also keeps a bound control from echoing it back endlessly.
    if (v == m_value)
        return;
    m_value = v;
    emit valueChanged();
}

void WvnEqGainEditor::typeValue()
{
    detach(typeValueDo(), "WvnEqGainEditor.typeValue");
}

QCoro::Task<> WvnEqGainEditor::typeValueDo()
{
    // Taken before the wait, since the editor may be destroyed while the input page is open; the
    // watch is a local and can be asked without touching the object.
    const auto alive = m_alive.watch();
    auto asking = askEqText(QString(), QStringLiteral("请输入增益值，单位db, 范围在 [-20, +20]"),
        QString::number(m_value, 'f', 2), [](const QString &text) {
            // A typed value outside the limits is refused with a toast, not clamped as a step
            // would be.
            return eqNumberIn(text, MyEQConfigPage_c::minGain, MyEQConfigPage_c::maxGain)
                ? QString()
                : QStringLiteral("输入值不符合要求，请重新输入");
        });
    const std::optional<QString> text = co_await asking;
    // The text has already passed the same check with the same limits, so the number is there to
    // dereference.
    if (alive && text)
        setTo(*eqNumberIn(*text, MyEQConfigPage_c::minGain, MyEQConfigPage_c::maxGain));
}

void WvnEqGainEditor::cancel()
{
    // Closes without calling m_onConfirm, so the gain picked here is dropped.
    closeEqSheet(sheet);
}

void WvnEqGainEditor::confirm()
{
    // Handed on before closing, as the end of the sheet leads showDetail to delete this editor.
    // The test is needed because calling an empty std::function throws.
    if (m_onConfirm)
        m_onConfirm(m_value);
    closeEqSheet(sheet);
}

// ---------------------------------------------------------------- page

namespace {

QList<MyListRole_c<MyEQConfigItem_c>> eqBandRoles()
{
    using B = MyEQConfigItem_c;
    // The frequency goes out as finished text, the gain as a plain number a bar can be drawn from.
    return {{"hz", [](const B &b) { return QVariant(eqHz(b.centerFrequency)); }},
        {"gain", [](const B &b) { return QVariant(b.gain); }}};
}

QList<MyListRole_c<MyEQConfigPage_c>> eqPresetRoles()
{
    using P = MyEQConfigPage_c;
    return {{"name", [](const P &p) { return QVariant(p.name); }},
        {"tag", [](const P &p) { return QVariant(QStringLiteral(" %1 ").arg(p.list.size())); }}};
}

} // namespace

MusicEQSettingPage::MusicEQSettingPage(AudioStore *audio, QObject *parent)
    : QObject(parent)
    , m_list(std::make_unique<MyListStore<MyEQConfigItem_c>>(eqBandRoles(), QList<MyEQConfigItem_c>()))
    , m_audio(audio)
{
    m_list->setAdapter(this);
    // The placeholder look stays on until initDo has put the stored bands in.
    m_list->setIsAllShimmer(true, false);
    // enabled() reads the store at each call and the page keeps no copy, so these signals only
    // have to make bindings read it again.
    if (audio) {
        connect(audio, &AudioStore::enableEqualizerChanged, this, &MusicEQSettingPage::enabledChanged);
        connect(audio, &MyStore::changed, this, &MusicEQSettingPage::enabledChanged);
    }
}

MusicEQSettingPage::~MusicEQSettingPage()
{
    m_list.reset(); // the list goes before its hooks
}

MyListBaseStore *MusicEQSettingPage::controller() const
{
    return m_list.get();
}

QString MusicEQSettingPage::presetName() const
{
    return m_chosen < m_presets.size() ? m_presets[m_chosen].name : QString();
}

bool MusicEQSettingPage::enabled() const
{
    const AudioStore *audio = m_audio.data();
    return audio && audio->enableEqualizer;
}

QString MusicEQSettingPage::helpText()
{
    return QStringLiteral("* 支持任意段数量/任意频率 的 [-20, 20] db 的增益\n"
                          "* 部分音频格式暂不支持，因此播放到不支持的格式时会自动禁用均衡器。\n");
}

const QList<MyEQConfigItem_c> &MusicEQSettingPage::bands() const
{
    return m_list->list();
}

void MusicEQSettingPage::setBands(QList<MyEQConfigItem_c> bands, bool doUpdate)
{
    // Changes the shown list alone. m_presets, the player and storage are brought into line by the
    // save that the callers run or ask for.
    m_list->update_list(std::move(bands), doUpdate);
}

void MusicEQSettingPage::init()
{
    detach(initDo(), "MusicEQSettingPage.init");
}

QCoro::Task<> MusicEQSettingPage::initDo()
{
    const auto alive = m_alive.watch();
    auto loading = MyEQConfigPage_c::loadPagelist();
    const MyEQPageListRead_c read = co_await loading;
    if (!alive)
        co_return;
    using State = MyEQPageListRead_c::State;
    if (read.state == State::Unreadable) {
        // what is stored stays for the user to recover; this visit does not write over it
        m_holdPagelist = true;
        MyPopup::showSWinToast(QStringLiteral("均衡器配置读取失败，本次修改不会覆盖已存的配置"));
    } else if (read.state == State::Read) {
        // An empty stored list leaves the built-in presets in place, so there is still a preset to
        // show below.
        if (!read.pages.isEmpty())
            m_presets = read.pages;
        // Kept so that later writes of the presets can put the unreadable entries back beside the
        // readable ones.
        m_kept = read.kept;
        if (!read.kept.isEmpty())
            MyPopup::showSWinToast(QStringLiteral("%1 个均衡器配置无法读取，已原样保留").arg(read.kept.size()));
    }
    auto indexing = MyEQConfigPage_c::loadEQPageIndex();
    const std::optional<qint64> stored = co_await indexing;
    if (!alive)
        co_return;
    if (stored) {
        // The stored index is first translated by the read result, then bounded: with three
        // presets 2 stays 2, while 3 or a negative number falls back to 0.
        const qint64 i = read.pageIndex(*stored);
        m_chosen = i < 0 || i >= m_presets.size() ? 0 : int(i);
    }
    emit presetsChanged();
    setBands(m_presets[m_chosen].list, false);
    m_list->setIsAllShimmer(false);
}

void MusicEQSettingPage::setEnable(bool on)
{
    // The page sets nothing itself; the switch follows once the store reports the change.
    if (AudioStore *audio = m_audio.data())
        detach(audio->setEnableEqualizer(on), "MusicEQSettingPage.setEnable");
}

void MusicEQSettingPage::setGain(int index, double gain)
{
    // The lambda has no captures on purpose: a coroutine keeps its parameters in its frame, while
    // captures live in the lambda object, which is gone after this statement. The wrapper also
    // drops the bool result.
    detach([](MusicEQSettingPage *page, int index, double gain) -> QCoro::Task<> {
        auto setting = page->setGainDo(index, gain);
        co_await setting;
    }(this, index, gain), "MusicEQSettingPage.setGain");
}

QCoro::Task<bool> MusicEQSettingPage::setGainDo(int index, double gain)
{
    // The index is checked again here because the band editor confirms later, when the list may
    // have become shorter. False means refused or not saved.
    if (index < 0 || index >= m_list->count() || std::isnan(gain))
        co_return false;
    QList<MyEQConfigItem_c> bands = m_list->list();
    bands[index].gain = MyEQConfigPage_c::clampGain(gain);
    setBands(bands);
    auto saving = saveList(bands);
    co_return co_await saving;
}

void MusicEQSettingPage::editFrequency(int index)
{
    detach(editFrequencyDo(index), "MusicEQSettingPage.editFrequency");
}

QCoro::Task<> MusicEQSettingPage::editFrequencyDo(int index)
{
    if (index < 0 || index >= m_list->count())
        co_return;
    const auto alive = m_alive.watch();
    // Remembered as the mark by which the band is found again after the wait, since its index may
    // shift.
    const double frequency = m_list->list()[index].centerFrequency;
    auto asking = askEqText(QStringLiteral("修改均衡器频率"), QStringLiteral("请输入频率值，范围在 [0, 20000]"),
        eqHz(frequency), [](const QString &text) {
            if (text.isEmpty())
                return QStringLiteral("请输入内容");
            bool ok = false;
            const double v = text.trimmed().toDouble(&ok);
            // This parse only picks the message: "abc" is a format error, "20001" is out of range,
            // and "440" passes both.
            if (!ok || !std::isfinite(v))
                return QStringLiteral("输入值格式错误");
            if (!eqNumberIn(text, 0, MyEQConfigPage_c::maxFrequency))
                return QStringLiteral("输入值超过范围 [0, 20000]");
            return QString();
        });
    const std::optional<QString> text = co_await asking;
    if (!alive || !text)
        co_return;
    // the bands may have changed while the input page was open: the band asked about
    const auto now = m_list->findAgain(index, [frequency](const MyEQConfigItem_c &b) { return b.centerFrequency == frequency; });
    // The match is on the exact stored number, not the two decimals shown. If the band is gone,
    // the typed value is dropped rather than given to whichever band now has the index.
    if (!now) {
        MyPopup::showSWinToast(MyListBaseStore::changedTip());
        co_return;
    }
    QList<MyEQConfigItem_c> bands = m_list->list();
    bands[*now].centerFrequency = *eqNumberIn(*text, 0, MyEQConfigPage_c::maxFrequency);
    setBands(bands);
    auto saving = saveList(bands);
    co_await saving;
}

void MusicEQSettingPage::editGain(int index, const QString &title)
{
    if (index < 0 || index >= m_list->count())
        return;
    // The editor does not belong to the page and may confirm after the page is gone; the guarded
    // pointer then makes that confirm do nothing.
    const QPointer<MusicEQSettingPage> self(this);
    detach(showDetail(m_list->list()[index].gain, [self, index](double gain) {
        if (self)
            self->setGain(index, gain);
    }, title), "MusicEQSettingPage.showDetail");
}

QCoro::Task<> MusicEQSettingPage::showDetail(double gain, std::function<void(double)> onConfirm, QString title)
{
    // Owned by the sheet manager, not the page, so a page that goes away does not take the editor
    // from under an open sheet.
    QPointer<WvnEqGainEditor> editor = new WvnEqGainEditor(gain, std::move(onConfirm), &MySheets::get());
    auto showing = showEqSheet(std::move(title), "EqGainEditorContent.qml", editor, &editor->sheet, false);
    co_await showing;
    // Deleted later, not at once, because the close that ended the wait may have come from the
    // editor's own confirm or cancel, still running.
    if (editor)
        editor->deleteLater();
}

void MusicEQSettingPage::addBands()
{
    // The empty list's button runs the same hook as the list's add button. The list and page are
    // passed as parameters so that they stay in the coroutine's frame.
    detach([](MyListBaseStore *list, MusicEQSettingPage *page) -> QCoro::Task<> {
        auto adding = list->autoSave([page] { return page->onAddTap(); });
        co_await adding;
    }(m_list.get(), this), "MusicEQSettingPage.addBands");
}

void MusicEQSettingPage::openPresets()
{
    detach(showSelectPage(), "MusicEQSettingPage.showSelectPage");
}

QCoro::Task<bool> MusicEQSettingPage::saveList(QList<MyEQConfigItem_c> bands)
{
    // The preset in memory is updated before the first wait, so a save or sheet that starts
    // meanwhile sees the new bands.
    if (m_chosen < m_presets.size())
        m_presets[m_chosen].list = bands;
    // what is written is taken now: a later save writes after this one, with what it saw
    const int index = m_chosen;
    const QList<MyEQConfigPage_c> presets = m_presets;
    const QStringList kept = m_kept;
    const bool hold = m_holdPagelist;
    // After this point only locals and parameters are used, so the remaining writes can finish
    // even if the page is destroyed during a wait.
    if (AudioStore *audio = m_audio.data()) {
        auto applying = audio->setEQlist(bands);
        co_await applying;
    }
    auto savingBands = MyEQConfigPage_c::saveEQlist(bands);
    bool ok = co_await savingBands;
    // The current bands are stored apart from the presets and are written even when the list is
    // held; the hold covers the index and the preset list.
    if (!hold) {
        auto savingIndex = MyEQConfigPage_c::saveEQPageIndex(index);
        // The wait stands left of `&&` so that an earlier failure cannot skip it: each write is
        // tried, and one failure makes the result false.
        ok = co_await savingIndex && ok;
        auto savingPresets = MyEQConfigPage_c::savePagelist(presets, kept);
        ok = co_await savingPresets && ok;
    }
    co_return ok;
}

QCoro::Task<bool> MusicEQSettingPage::writePagelist()
{
    // A held list counts as success with nothing written; the change then lives only in m_presets
    // for this visit.
    if (m_holdPagelist)
        co_return true;
    auto saving = MyEQConfigPage_c::savePagelist(m_presets, m_kept);
    co_return co_await saving;
}

QCoro::Task<> MusicEQSettingPage::showSelectPage()
{
    const auto alive = m_alive.watch();
    // Edit mode is left and the bands on screen are put into the chosen preset first, because the
    // sheet copies m_presets when it is constructed.
    m_list->editExit();
    if (m_chosen < m_presets.size())
        m_presets[m_chosen].list = m_list->list();
    // A child of the page, so it may already be gone after the wait; hence the guarded pointer.
    QPointer<WvnEqPresetSheet> sheet = new WvnEqPresetSheet(this, this);
    auto showing = showEqSheet(QStringLiteral("选择均衡器配置"), "EqPresetSheetContent.qml", sheet, &sheet->sheet, true);
    co_await showing;
    if (!alive)
        co_return;
    if (sheet) {
        // the sheet works on the page's list: its order and names stay
        m_presets = sheet->presets();
        sheet->deleteLater();
    }
    // Keeps the two rules the lookup below depends on: there is at least one preset, and m_chosen
    // lies inside the list.
    if (m_presets.isEmpty())
        m_presets = MyEQConfigPage_c::builtIn();
    if (m_chosen >= m_presets.size())
        m_chosen = 0;
    emit presetsChanged();
    const QList<MyEQConfigItem_c> bands = m_presets[m_chosen].list;
    setBands(bands);
    // Copied now because the page is not checked again after the waits that follow.
    const int index = m_chosen;
    const bool hold = m_holdPagelist;
    if (AudioStore *audio = m_audio.data()) {
        auto applying = audio->setEQlist(bands);
        co_await applying;
    }
    // Only the index and the bands are written here. The preset list itself is written by the
    // sheet's onEditSave or by the next saveList.
    if (!hold) {
        auto savingIndex = MyEQConfigPage_c::saveEQPageIndex(index);
        co_await savingIndex;
    }
    auto savingBands = MyEQConfigPage_c::saveEQlist(bands);
    co_await savingBands;
}

QCoro::Task<> MusicEQSettingPage::showExport()
{
    const QString text = MyEQConfigPage_c::exportText(m_list->list());
    MyAlertOptions o;
    o.contentStr = text;
    o.textConfirm = QStringLiteral(" 复制 ");
    // The text is captured by value, so what is copied is exactly what the alert shows, even if
    // the bands change meanwhile.
    o.onConfirm = [text]() -> std::optional<QVariant> {
        if (QClipboard *clipboard = QGuiApplication::clipboard())
            clipboard->setText(text);
        MySheets::get().back();
        return QVariant(true);
    };
    auto showing = MySheets::showAlert(QStringLiteral("均衡器配置 ") + presetName(), std::move(o));
    co_await showing;
}

MyListHooks_c MusicEQSettingPage::hooks() const
{
    MyListHooks_c h;
    h.onItemTap = true;
    h.onAddTap = MyListCtrlBtnState_e::Show;
    h.onRemoveDoItemTip = true;
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    // Bands cannot be dragged into another order, unlike the presets in the sheet.
    h.enableDrop = false;
    return h;
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> MusicEQSettingPage::onAddTap()
{
    const auto alive = m_alive.watch();
    auto asking = askEqText(QStringLiteral("添加均衡器频率"),
        QStringLiteral("格式: 频率/百分比; 或 频率,百分比; 可换行。如: 31/20;"), QString(), eqNotEmpty);
    const std::optional<QString> text = co_await asking;
    if (!alive || !text)
        co_return MyListCtrlBehavior_e::None;
    QList<MyEQConfigItem_c> bands = m_list->list();
    // The size before the merge lets a list already above the limit still take an import that adds
    // no band; only growth past the limit is refused. The merge works on a copy, so a refusal
    // leaves the list as it was.
    const qsizetype before = bands.size();
    MyEQConfigPage_c::mergeBands(bands, MyEQConfigPage_c::parseImport(*text));
    // every band is a filter of the engine: a text of thousands is refused whole
    if (bands.size() > MyEQConfigPage_c::maxBands && bands.size() > before) {
        MyPopup::showSWinToast(QStringLiteral("频段过多：最多 %1 个，导入后将有 %2 个，本次未导入")
                                   .arg(MyEQConfigPage_c::maxBands)
                                   .arg(bands.size()));
        co_return MyListCtrlBehavior_e::None;
    }
    setBands(bands);
    // Nothing is stored here: this answer asks the list to save, and onEditSave is the hook that
    // does it.
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QString MusicEQSettingPage::onRemoveDoItemTip(int index)
{
    return index < m_list->count() ? eqHz(m_list->list()[index].centerFrequency) : QString();
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> MusicEQSettingPage::onRemoveDo(QList<int> checks)
{
    m_list->removeAt(checks);
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<std::optional<QList<MyListMenuItem_c>>> MusicEQSettingPage::onMenuTap(QList<MyListMenuItem_c> entries, bool)
{
    MyListMenuItem_c exporting;
    exporting.title = QStringLiteral("导出当前配置");
    exporting.depict = QStringLiteral("将当前配置导出，方便复制分享");
    exporting.icon = QStringLiteral("share"); // a row of the menu like the others, not a bare line
    exporting.arrow = true;
    // The menu entry may be tapped after the page is gone, so it holds a guarded pointer.
    const QPointer<MusicEQSettingPage> self(this);
    exporting.action = [self] {
        if (self)
            detach(self->showExport(), "MusicEQSettingPage.export");
    };
    entries.prepend(std::move(exporting));
    co_return entries;
}

QCoro::Task<bool> MusicEQSettingPage::onEditSave(bool)
{
    // The change flag is ignored: the bands are applied and written whether or not the list
    // reports a change.
    auto saving = saveList(m_list->list());
    co_return co_await saving;
}

// ---------------------------------------------------------------- presets sheet

WvnEqPresetSheet::WvnEqPresetSheet(MusicEQSettingPage *page, QObject *parent)
    : QObject(parent)
    , m_page(page)
    , m_list(std::make_unique<MyListStore<MyEQConfigPage_c>>(eqPresetRoles(), page->m_presets))
{
    m_list->setAdapter(this);
}

WvnEqPresetSheet::~WvnEqPresetSheet()
{
    // The list calls back into this sheet as its adapter, so it is destroyed while the other
    // members still exist.
    m_list.reset();
}

MyListBaseStore *WvnEqPresetSheet::controller() const
{
    return m_list.get();
}

const QList<MyEQConfigPage_c> &WvnEqPresetSheet::presets() const
{
    // A reference into the sheet's list, so showSelectPage copies it before letting the sheet go.
    return m_list->list();
}

MyListHooks_c WvnEqPresetSheet::hooks() const
{
    MyListHooks_c h;
    h.selected = true;
    h.onItemTap = true;
    h.onPositionTap = MyListCtrlBtnState_e::Show;
    h.onAddTap = MyListCtrlBtnState_e::Show;
    h.onRemoveDoItemTip = true;
    h.onRemoveDo = MyListCtrlBtnState_e::Show;
    h.enableDrop = true;
    return h;
}

bool WvnEqPresetSheet::selected(int index)
{
    // The choice is kept only in the page; the sheet has no copy that could fall out of step.
    return m_page && index == m_page->m_chosen;
}

void WvnEqPresetSheet::onItemTap(int index)
{
    if (!m_page || index < 0 || index >= m_list->count())
        return;
    // Only the index is set here. Closing the sheet lets showSelectPage go on, and that loads the
    // preset's bands and sends them to the player.
    m_page->m_chosen = index;
    emit m_page->presetsChanged();
    m_list->selectedChanged();
    closeEqSheet(sheet);
}

void WvnEqPresetSheet::onPositionTap()
{
    if (m_page)
        m_list->scrollToIndex(m_page->m_chosen);
}

void WvnEqPresetSheet::rename(int index)
{
    detach(renameDo(index), "WvnEqPresetSheet.rename");
}

QCoro::Task<> WvnEqPresetSheet::renameDo(int index)
{
    if (index < 0 || index >= m_list->count())
        co_return;
    const auto alive = m_alive.watch();
    // A copy, since the name is needed after the wait to find the preset again.
    const QString was = m_list->list()[index].name;
    auto asking = askEqText(QStringLiteral("均衡器配置名称"), QStringLiteral("请输入均衡器配置的名称"), was, eqNotEmpty);
    const std::optional<QString> name = co_await asking;
    if (!alive || !name)
        co_return;
    // the presets may have changed while the input page was open: the one asked about
    const auto now = m_list->findAgain(index, [&was](const MyEQConfigPage_c &p) { return p.name == was; });
    if (!now) {
        MyPopup::showSWinToast(MyListBaseStore::changedTip());
        co_return;
    }
    QList<MyEQConfigPage_c> presets = m_list->list();
    presets[*now].name = *name;
    m_list->update_list(presets);
    // kept until the next write of the presets
    if (m_page) {
        // The page gets the new name at once, so its title is right while the sheet is still open.
        m_page->m_presets = presets;
        emit m_page->presetsChanged();
    }
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnEqPresetSheet::onAddTap()
{
    const auto alive = m_alive.watch();
    auto asking = askEqText(QStringLiteral("均衡器配置名称"), QStringLiteral("请输入均衡器配置的名称"), QString(), eqNotEmpty);
    const std::optional<QString> name = co_await asking;
    if (!alive || !name)
        co_return MyListCtrlBehavior_e::None;
    MyEQConfigPage_c preset;
    preset.name = *name;
    QList<MyEQConfigPage_c> presets = m_list->list();
    // Added at the end, so the indexes of the existing presets, m_chosen among them, still hold.
    presets << preset;
    m_list->update_list(presets);
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QString WvnEqPresetSheet::onRemoveDoItemTip(int index)
{
    return index < m_list->count() ? m_list->list()[index].name : QString();
}

QCoro::Task<std::optional<MyListCtrlBehavior_e>> WvnEqPresetSheet::onRemoveDo(QList<int> checks)
{
    // With three presets, ticking three is refused as a whole and ticking two is allowed.
    if (checks.size() >= m_list->count()) {
        MyPopup::showSWinToast(QStringLiteral("至少需要保留一个"));
        co_return MyListCtrlBehavior_e::None;
    }
    m_list->removeAt(checks);
    if (m_page && m_page->m_chosen >= m_list->count())
        m_page->m_chosen = 0;
    co_return MyListCtrlBehavior_e::SaveAndUpdate;
}

QCoro::Task<bool> WvnEqPresetSheet::onEditSave(bool)
{
    if (!m_page)
        co_return false;
    // The page's copy is replaced before the write, so the edit holds for this visit even when
    // writePagelist keeps back or fails.
    m_page->m_presets = m_list->list();
    emit m_page->presetsChanged();
    auto writing = m_page->writePagelist();
    co_return co_await writing;
}
