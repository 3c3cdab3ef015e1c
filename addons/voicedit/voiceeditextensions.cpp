/*
 * Turns the edit window's signals into requests to the client services to open other editors.
 * Signals without arguments are looked up in one table and wired in the constructor, while element
 * clicks and board events have slots of their own because their arguments decide which editor
 * opens. The requests end in openEditor. The board path also asks the console's voice data to
 * close native parameter dialogs and to remember the current one, so it needs both the services
 * and the console that EX_postInitialize stores.
 */
#include "voiceeditextensions.h"

#include "iclientservices.h"
#include "imemapi.h"
#include "iquarnvoicedata.h"
#include "moduleguids.h"
#include "textslider.h"
#include "voiceeditaddon.h"

#include <QMenu>
#include <QToolBar>

namespace {

// The "&Edit" popup of the host's menu bar.
constexpr int kEditMenuId = 1010;
// The board selector's text when no board is chosen.
const QLatin1String kNoBoard("----------");

} // namespace

const QList<VoiceEditIEditorExtensions::TLaunch>& VoiceEditIEditorExtensions::launches()
{
    using namespace DetailDialogsModule;
    // Built once, on the first call, and shared by all windows. The signals listed here carry no
    // arguments, so each row can name a fixed module and editor id.
    static const QList<TLaunch> table = {
        {&VoiceEdit::openArpeggioSelect, DialogsModule::guid, DialogsModule::kArpeggioTypeEditor},
        {&VoiceEdit::openDrumKeyEditor, DrumKeyModule::guid, DrumKeyModule::kDrumKeyEditor},
        {&VoiceEdit::openPhraseListNormal, DialogsModule::guid, DialogsModule::kNormalPhraseEditor},
        {&VoiceEdit::openPhraseListDrum, DialogsModule::guid, DialogsModule::kDrumPhraseEditor},
        {&VoiceEdit::openPhraseListPlugin, DialogsModule::guid, DialogsModule::kBoardPhraseEditor},
        {&VoiceEdit::pluginDetailClick, DetailDialogsModule::guid, kBoardVoice.own},
        {&VoiceEdit::clickDrumCtrlSet, LFOModule::guid, LFOModule::kDrumControlSetEditor},
        {&VoiceEdit::clickPluginCtrlSet, LFOModule::guid, LFOModule::kBoardControlSetEditor},
        {&VoiceEdit::launchStoreDialog, DialogsModule::guid, DialogsModule::kStoreDialogEditor},
        {&VoiceEdit::normalDetailPortaClick, DetailDialogsModule::guid, kNormalVoice.own},
        {&VoiceEdit::normalDetailArpegClick, DetailDialogsModule::guid, kNormalVoice.arpeggio},
        {&VoiceEdit::normalDetailInsEffAClick, DetailDialogsModule::guid,
         kNormalVoice.insertionEffect1},
        {&VoiceEdit::normalDetailInsEffBClick, DetailDialogsModule::guid,
         kNormalVoice.insertionEffect2},
        {&VoiceEdit::normalDetailReverbClick, DetailDialogsModule::guid, kNormalVoice.reverb},
        {&VoiceEdit::normalDetailChorusClick, DetailDialogsModule::guid, kNormalVoice.chorus},
        {&VoiceEdit::normalDetailCtrlSetClick, LFOModule::guid, LFOModule::kCommonLFOEditor},
        {&VoiceEdit::pluginDetailArpegClick, DetailDialogsModule::guid, kBoardVoice.arpeggio},
        {&VoiceEdit::pluginDetailInsEffAClick, DetailDialogsModule::guid,
         kBoardVoice.insertionEffect1},
        {&VoiceEdit::pluginDetailInsEffBClick, DetailDialogsModule::guid,
         kBoardVoice.insertionEffect2},
        {&VoiceEdit::pluginDetailReverbClick, DetailDialogsModule::guid, kBoardVoice.reverb},
        {&VoiceEdit::pluginDetailChorusClick, DetailDialogsModule::guid, kBoardVoice.chorus},
        {&VoiceEdit::drumDetailArpegClick, DetailDialogsModule::guid, kDrumVoice.arpeggio},
        {&VoiceEdit::drumDetailInsEffAClick, DetailDialogsModule::guid,
         kDrumVoice.insertionEffect1},
        {&VoiceEdit::drumDetailInsEffBClick, DetailDialogsModule::guid,
         kDrumVoice.insertionEffect2},
        {&VoiceEdit::drumDetailReverbClick, DetailDialogsModule::guid, kDrumVoice.reverb},
        {&VoiceEdit::drumDetailChorusClick, DetailDialogsModule::guid, kDrumVoice.chorus},
    };
    return table;
}

int VoiceEditIEditorExtensions::nativeParamsEditorOf(const QString& boardName)
{
    // The order matters, because the editor is chosen by position: "XPB300-B3" is at index 2 and
    // gives boardNativeEditor(3). The match is exact and case-sensitive, and an unknown name gives
    // 0, which callers take as no editor.
    static const QStringList boards = {
        QStringLiteral("XPB300-B1"), QStringLiteral("XPB300-B2"), QStringLiteral("XPB300-B3"),
        QStringLiteral("XPB300-B4"), QStringLiteral("XPB300-B5"), QStringLiteral("XPB300-B6"),
        QStringLiteral("XPB300-B7")};
    const qsizetype index = boards.indexOf(boardName);
    return index < 0 ? 0 : DetailDialogsModule::boardNativeEditor(int(index) + 1);
}

VoiceEditIEditorExtensions::VoiceEditIEditorExtensions(VoiceEditAddOn* addOn,
                                                       IClientServices* services, QWidget* parent,
                                                       const char* name, Qt::WindowFlags flags)
    : VoiceEdit(parent, name, flags), m_addOn(addOn), m_services(services)
{
    for (const TLaunch& launch : launches()) {
        // The lambda keeps its own copies of the module and id. With this window as the context
        // object, the connection ends when the window is destroyed.
        connect(this, launch.signal, this,
                [this, module = launch.module, id = launch.editorId] { openEditor(module, id); });
    }
    connect(this, &VoiceEdit::detailClick, this, &VoiceEditIEditorExtensions::OnElementDetails);
    connect(this, &VoiceEdit::pluginNativeParamClick, this,
            &VoiceEditIEditorExtensions::OnPluginNativeParam);
    connect(this, &VoiceEdit::pluginBoardChanged, this,
            &VoiceEditIEditorExtensions::OnPluginBoardChanged);
    QMenu* editMenu = nullptr;
    // Without services or the menu the window still works; it just doesn't follow the menu's
    // opening.
    if (m_services && m_services->CS_menuObjectFromID(kEditMenuId, &editMenu) == 0 && editMenu)
        connect(editMenu, &QMenu::aboutToShow, this, &VoiceEditIEditorExtensions::OnPopupEditMenu);
}

VoiceEditIEditorExtensions::~VoiceEditIEditorExtensions() = default;

void VoiceEditIEditorExtensions::UpdateUI()
{
    VoiceEdit::UpdateUI();
}

QToolBar* VoiceEditIEditorExtensions::GetAppToolBar()
{
    QWidget* window = nullptr;
    // The window pointer is looked at only after a status of 0. The cast then gives null if the
    // editor is not a QToolBar.
    if (!m_services
        || m_services->CS_isEditorOpened(DialogsModule::guid, DialogsModule::kToolbarEditor,
                                         &window)
            != 0)
        return nullptr;
    return qobject_cast<QToolBar*>(window);
}

HRESULT VoiceEditIEditorExtensions::EX_postInitialize(IMemAPI* memapi)
{
    // The same console given again is ignored, so the server assignment and the connections are
    // not repeated.
    if (memapi == m_memapi)
        return 0;
    m_memapi = memapi;
    if (m_memapi)
        m_memapi->MAPI_assignServer(this, 0);
    // connectMemAPI takes no argument, so the new console has to be stored before this call. It
    // also runs when a console is replaced by null.
    connectMemAPI();
    return 0;
}

HRESULT VoiceEditIEditorExtensions::EX_module(IGenericEditorPluginInterface** out)
{
    if (!out)
        return static_cast<HRESULT>(0x80000008u);
    *out = m_addOn;
    return m_addOn ? 0 : static_cast<HRESULT>(0x80000008u);
}

void VoiceEditIEditorExtensions::OnElementDetails(int element)
{
    // The element number serves directly as the editor id: the third element button emits
    // detailClick(3), which opens editor 3 of the module.
    openEditor(NormalElementModule::guid, element);
}

void VoiceEditIEditorExtensions::OnPluginNativeParam(const QString& boardName, int boardIndex)
{
    OnPossibleNativeParamsLaunch(boardName, boardIndex, true);
}

void VoiceEditIEditorExtensions::OnPluginBoardChanged(const QString& boardName, int boardIndex)
{
    OnPossibleNativeParamsLaunch(boardName, boardIndex, false);
}

void VoiceEditIEditorExtensions::OnPopupEditMenu()
{
    // The voice edit window adds nothing to the edit menu.
    QMenu* editMenu = nullptr;
    if (m_services)
        m_services->CS_menuObjectFromID(kEditMenuId, &editMenu);
}

void VoiceEditIEditorExtensions::OnPossibleNativeParamsLaunch(const QString& boardName,
                                                              int boardIndex, bool launch)
{
    // Without services the voice data is not even fetched, since the closing call below needs them
    // too.
    IQuarnVoiceData* voiceData = m_services ? voiceDataOf(m_memapi) : nullptr;
    if (!voiceData)
        return;
    const bool noBoard = boardName == kNoBoard;
    // This has to be asked before the closing call, which may change the answer. It lets a board
    // change replace a dialog that was already open.
    const bool anyOpen = voiceData->NP_anyPluginNativeParamsDialogsOpen();
    voiceData->NP_closeAllButOneNativeParamsDialog(boardName, noBoard, m_services);
    // A click (launch true) opens the board's dialog in any case, a board change only if one was
    // open before. For example, changing boards with no dialog open gives false || false and stops
    // here. With no board chosen, nothing opens even on a click.
    if (noBoard || !(anyOpen || launch))
        return;
    openPluginNativeParams(boardName, boardIndex);
}

void VoiceEditIEditorExtensions::openPluginNativeParams(const QString& boardName, int)
{
    // The editor is found by name alone; the board index plays no part.
    const int editorId = nativeParamsEditorOf(boardName);
    if (editorId == 0)
        return;
    IQuarnVoiceData* voiceData = voiceDataOf(m_memapi);
    if (!voiceData || !m_services)
        return;
    QWidget* window = nullptr;
    openEditor(DetailDialogsModule::guid, editorId, &window);
    // Done before the null check, so the voice data is told of a null window as well when the
    // editor did not open.
    voiceData->NP_setCurrentNativeParamsEditor(boardName, window);
    if (!window)
        return;
    // findChildren searches the whole widget tree, so sliders nested inside other widgets are
    // refreshed too.
    for (CTextSlider* slider : window->findChildren<CTextSlider*>())
        slider->forceUpdate();
}

void VoiceEditIEditorExtensions::openEditor(const QUuid& module, int editorId, QWidget** window)
{
    // Starting from null means the caller's pointer is written on every path, and stays null when
    // there are no services. The table's connections pass no pointer, so for them the result is
    // dropped.
    QWidget* opened = nullptr;
    if (m_services)
        m_services->CS_openEditor(module, editorId, &opened, nullptr, true);
    if (window)
        *window = opened;
}
