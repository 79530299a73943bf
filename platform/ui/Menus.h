#pragma once
// Menus: items with captions, check marks, radio groups and short cuts; the
// main menu of a form and pop-up menus. Short cuts work through the forms'
// key handling (CN_KEYDOWN), also for items that are hidden, so a menu that
// is never shown can carry a window's key commands.

#include "platform/core/Classes.h"
#include "platform/ui/Messages.h"
#include "platform/ui/OwnerDraw.h"

#include <functional>
#include <memory>
#include <vector>

class QMenu;
class QMenuBar;
class TMenu;
class TCustomForm;
class TBasicAction;
class TBitmap;
class TCanvas;
class TCustomImageList;
class TMenuActionLink;

// Where an item starts: in the running column, or at the top of a new one
// (with a bar between the columns for mbBarBreak).
enum TMenuBreak { mbNone, mbBreak, mbBarBreak };
enum TMenuItemAutoFlag { maAutomatic, maManual, maParent };
// Drawing an item by its owner: the rectangle is the item's own in the menu.
using TMenuDrawItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, bool Selected)>;
using TAdvancedMenuDrawItemEvent =
    std::function<void(TObject* Sender, TCanvas* ACanvas, TRect ARect, TOwnerDrawState State)>;
using TMenuMeasureItemEvent = std::function<void(TObject* Sender, TCanvas* ACanvas, int& Width, int& Height)>;

class TMenuItem : public TComponent {
public:
    explicit TMenuItem(TComponent* AOwner);
    ~TMenuItem() override;

    const String& Caption() const { return FCaption; }
    void SetCaption(const String& v);
    bool Checked() const { return FChecked; }
    void SetChecked(bool v);
    bool RadioItem() const { return FRadioItem; }
    void SetRadioItem(bool v);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int v) { FGroupIndex = v; }
    bool AutoCheck() const { return FAutoCheck; }
    void SetAutoCheck(bool v) { FAutoCheck = v; }
    TShortCut ShortCut() const { return FShortCut; }
    void SetShortCut(TShortCut v);
    bool Visible() const { return FVisible; }
    void SetVisible(bool v);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool v);
    bool Default() const { return FDefault; }
    void SetDefault(bool v);
    const String& Hint() const { return FHint; }
    void SetHint(const String& v) { FHint = v; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int v) { FImageIndex = v; }
    bool IsLine() const { return FCaption == QStringLiteral("-"); }

    // The command the item runs and follows (caption, check mark, enabled
    // state, hint, short cut, visibility); a click without OnClick runs it.
    TBasicAction* Action() const;
    void SetAction(TBasicAction* v);
    // The picture beside the caption (made on first use; empty: none). Its
    // lower-left pixel's colour shows through.
    TBitmap* Bitmap();
    void SetBitmap(TBitmap* v);
    bool HasBitmap() const;
    TMenuBreak Break() const { return FBreak; }
    void SetBreak(TMenuBreak v);
    int HelpContext() const { return FHelpContext; }
    void SetHelpContext(int v) { FHelpContext = v; }
    TMenuItemAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuItemAutoFlag v) { FAutoHotkeys = v; }
    TMenuItemAutoFlag AutoLineReduction() const { return FAutoLineReduction; }
    void SetAutoLineReduction(TMenuItemAutoFlag v) { FAutoLineReduction = v; }
    TCustomImageList* SubMenuImages() const { return FSubMenuImages; }
    void SetSubMenuImages(TCustomImageList* v) { FSubMenuImages = v; }
    // Drawn by its owner when either drawing event is set (the advanced one
    // first); OnMeasureItem may change the size the menu gives it.
    TMenuDrawItemEvent OnDrawItem;
    TAdvancedMenuDrawItemEvent OnAdvancedDrawItem;
    TMenuMeasureItemEvent OnMeasureItem;
    bool IsOwnerDrawn() const { return OnDrawItem || OnAdvancedDrawItem; }

    int Count() const { return static_cast<int>(FItems.size()); }
    TMenuItem* Items(int Index) const;
    TMenuItem* operator[](int Index) const { return Items(Index); }
    void Add(TMenuItem* Item);
    void Insert(int Index, TMenuItem* Item);
    void Delete(int Index);  // frees the item
    void Remove(TMenuItem* Item);  // takes it out without freeing
    void Clear();                  // frees every sub-item
    int IndexOf(const TMenuItem* Item) const;
    TMenuItem* Find(const String& ACaption) const;  // '&' ignored
    TMenuItem* Parent() const { return FParent; }
    int MenuIndex() const { return FParent ? FParent->IndexOf(this) : -1; }

    // Runs OnClick (AutoCheck items toggle first).
    virtual void Click();
    TNotifyEvent OnClick;

    // The item whose short cut this is (here or below), enabled ones only.
    TMenuItem* FindShortCut(TShortCut sc);
    TMenu* Menu() const;
    // The caption as the menu shows it: where the menu gives its items hot
    // keys of their own (AutoHotkeys) and the caption names no letter with
    // "&", the letter the menu underlines for it, one not taken by another
    // visible item of the same menu; otherwise the caption itself.
    String ShownCaption() const;

protected:
    void Changed();

private:
    friend class TMenu;
    friend class TMenuActionLink;
    std::unique_ptr<TMenuActionLink> FActionLink;
    std::unique_ptr<TBitmap> FBitmap;
    TMenuBreak FBreak = mbNone;
    int FHelpContext = 0;
    TMenuItemAutoFlag FAutoHotkeys = maParent;
    TMenuItemAutoFlag FAutoLineReduction = maParent;
    TCustomImageList* FSubMenuImages = nullptr;
    String FCaption;
    bool FChecked = false;
    bool FRadioItem = false;
    int FGroupIndex = 0;
    bool FAutoCheck = false;
    TShortCut FShortCut = 0;
    bool FVisible = true;
    bool FEnabled = true;
    bool FDefault = false;
    String FHint;
    int FImageIndex = -1;
    TMenuItem* FParent = nullptr;
    TMenu* FMenu = nullptr;
    std::vector<TMenuItem*> FItems;
};

class TMenu : public TComponent {
public:
    explicit TMenu(TComponent* AOwner);
    ~TMenu() override;
    TMenuItem* Items() const { return FItems; }
    // Runs the item of the short cut; false when none is there.
    bool IsShortCut(TShortCut sc);
    bool IsShortCut(TWMKey& Message);
    // Fills a Qt menu with the visible items (used when showing a menu).
    void BuildQMenu(QMenu* Menu, TMenuItem* Parent);
    virtual void MenuChanged() {}
    // Whether the items get hot keys of their own (maAutomatic) or only
    // those their captions name (maManual); an item's own AutoHotkeys
    // decides for its sub-items unless it is maParent.
    TMenuItemAutoFlag AutoHotkeys() const { return FAutoHotkeys; }
    void SetAutoHotkeys(TMenuItemAutoFlag v);
protected:
    TMenuItemAutoFlag FAutoHotkeys = maManual;
private:
    TMenuItem* FItems;
};

class TMainMenu : public TMenu {
public:
    explicit TMainMenu(TComponent* AOwner);
    ~TMainMenu() override;
    void MenuChanged() override;
    // The form showing the menu (set by TCustomForm::SetMenu).
    void SetForm(TCustomForm* f) { FForm = f; }
    // Brings the bar in line with the items. While the same items are
    // visible in the same places the existing Qt menus and actions only
    // take the new captions, check marks and enabled states: a menu that
    // changes with every exchange must not grow the window's objects. When
    // items come, go or change their kind, the bar is built anew and the
    // old Qt menus are freed.
    void BuildMenuBar(QMenuBar* Bar);
    // Alt with a character: opens the menu of the bar whose underlined
    // letter it is (in either keyboard layout), or clicks such an item
    // without sub-items; false when no enabled item of the bar has it.
    bool OpenItemOfAccel(const TMessage& Message);
    // F10: the bar is selected, its first menu highlighted and not yet open,
    // for the arrows, Enter and the letters; Esc gives the keys back.
    void SelectBar();
private:
    TCustomForm* FForm = nullptr;
    struct TBarState;
    std::unique_ptr<TBarState> FBar;
};

enum TPopupAlignment { paLeft, paRight, paCenter };

class TPopupMenu : public TMenu {
public:
    explicit TPopupMenu(TComponent* AOwner) : TMenu(AOwner) {}
    // Shows the menu at the screen point and returns when it closed (the
    // clicked item's OnClick has run by then).
    virtual void Popup(int X, int Y);
    bool AutoPopup() const { return FAutoPopup; }
    void SetAutoPopup(bool v) { FAutoPopup = v; }
    TPopupAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TPopupAlignment v) { FAlignment = v; }
    TComponent* PopupComponent() const { return FPopupComponent; }
    void SetPopupComponent(TComponent* c) { FPopupComponent = c; }
    TNotifyEvent OnPopup;

    // For tests: when set, Popup asks it which item the user picks
    // (nullptr: the menu is closed without a pick) instead of showing it.
    static std::function<TMenuItem*(TPopupMenu* Menu, TPoint At)> PopupHook;

private:
    bool FAutoPopup = true;
    TPopupAlignment FAlignment = paLeft;
    TComponent* FPopupComponent = nullptr;
};

// A new item (NewItem / NewLine of the menu helpers).
TMenuItem* NewItem(const String& ACaption, TShortCut AShortCut, bool AChecked, bool AEnabled,
                   TNotifyEvent AOnClick, int AHelpContext = 0, const String& AName = String());
TMenuItem* NewLine();
// An enabled, unchecked item without a shortcut, found by its name.
TMenuItem* NewNamedItem(const String& AName, const String& ACaption, TNotifyEvent AOnClick = nullptr);
