// The host application's widget library as the plug-in sees it: the bases of its buttons and
// controls, brushes and the shared palette. The check state of a host button lives in the button
// object, not in its window: the object takes over the button's check messages when it is attached,
// so whatever asks the window (the front end drawing it, a dialog reading it) gets the object's state,
// and the object still holds the last state after its window is gone.
//
// Colours are 0x00BBGGRR. Window properties that front ends read to draw a control in the host's
// look are named by the k*Prop constants below.
#ifndef ORTA_PLATFORM_HOSTWIDGETS_WIDGETS_H
#define ORTA_PLATFORM_HOSTWIDGETS_WIDGETS_H

#include <cstdint>
#include <string>
#include <vector>

#include "platform/window/controls.h"
#include "platform/window/window.h"

using COLORREF = std::uint32_t;
constexpr COLORREF RGB(unsigned r, unsigned g, unsigned b) {
    return (r & 0xFFu) | ((g & 0xFFu) << 8) | ((b & 0xFFu) << 16);
}

// Window properties the widgets set (values are colours, or 1 for flags).
inline constexpr const char kBackgroundColorProp[] = "AFX.BackgroundColor";
inline constexpr const char kTextColorProp[] = "AFX.TextColor";
inline constexpr const char kSelectionColorProp[] = "AFX.SelectionColor";
inline constexpr const char kSelectedTextColorProp[] = "AFX.SelectedTextColor";
inline constexpr const char kButtonFaceProp[] = "AFX.ButtonFace";
inline constexpr const char kButtonTextProp[] = "AFX.ButtonText";
inline constexpr const char kButtonFrameProp[] = "AFX.ButtonFrame";
inline constexpr const char kHostLookProp[] = "AFX.HostLook";

// The application's palette; brushes take their colours from it.
class AFXPalette {
  public:
    // The palette every host window paints with.
    static AFXPalette m_cPalette;

    explicit AFXPalette(std::vector<COLORREF> entries) : entries_(std::move(entries)) {}
    const std::vector<COLORREF> &Entries() const { return entries_; }
    // The entry closest to color (sum of squared channel differences; the first of equals); color
    // itself when the palette is empty.
    COLORREF Nearest(COLORREF color) const;

  private:
    std::vector<COLORREF> entries_;
};

// A solid brush for painting a window: the colour realised in the device context's palette (here the
// shared palette, the only one a window of this application is painted with).
class AFXBrush {
  public:
    AFXBrush(COLORREF color, orta::win::HWND deviceContext);
    COLORREF GetColor() const { return color_; }
    // Paints the window's background with the brush (records the colour for the front end).
    void Paint(orta::win::HWND window) const;

  private:
    COLORREF color_;
};

class AFXButton;

// Every host button alive, so that a change of look can reach them all.
class AFXButtonList {
  public:
    virtual ~AFXButtonList() = default;
    void Add(AFXButton *button);
    void Remove(AFXButton *button);
    const std::vector<AFXButton *> &Buttons() const { return buttons_; }

  private:
    std::vector<AFXButton *> buttons_;
};

// The look of a host button: face, text and frame colours.
struct ButtonLook {
    COLORREF face = RGB(0xD4, 0xD0, 0xC8);
    COLORREF text = RGB(0, 0, 0);
    COLORREF frame = RGB(0x40, 0x40, 0x40);
    bool operator==(const ButtonLook &) const = default;
};

// The looks buttons draw from, by kind, shared by all buttons that use the cache.
class AFXButtonCache {
  public:
    enum Kind { kPush, kDefault, kCheckBox, kKinds };
    virtual ~AFXButtonCache() = default;
    const ButtonLook &Look(Kind kind) const { return looks_[kind]; }
    void SetLook(Kind kind, const ButtonLook &look) { looks_[kind] = look; }

  private:
    ButtonLook looks_[kKinds];
};

// A host push button or check box attached to a template control. Joins its list for its lifetime.
class AFXButton : public orta::win::Button {
  public:
    explicit AFXButton(AFXButtonList *list = nullptr);
    ~AFXButton() override;
    AFXButton(const AFXButton &) = delete;
    AFXButton &operator=(const AFXButton &) = delete;

    void SetCache(AFXButtonCache *cache) { cache_ = cache; }
    AFXButtonCache *GetCache() const { return cache_; }
    // The kind of button the attached window is (from its style).
    AFXButtonCache::Kind Kind() const;

    void Attach(orta::win::HWND hwnd) override;
    void Detach() override;

  protected:
    // A message to the attached window, before the window's own handling; true when taken.
    virtual bool Intercept(orta::win::UINT message, orta::win::WPARAM wParam, orta::win::LPARAM lParam,
                           orta::win::LRESULT *result);
    // The window's handling from before the button was attached.
    orta::win::LRESULT CallPrevious(orta::win::UINT message, orta::win::WPARAM wParam = 0,
                                    orta::win::LPARAM lParam = 0);

  private:
    void Unhook();
    AFXButtonList *list_;
    AFXButtonCache *cache_ = nullptr;
    orta::win::WindowProc previous_;
    bool hooked_ = false;
};

// A button that draws its own face and keeps its check state.
class AFXBitmapButton : public AFXButton {
  public:
    using AFXButton::AFXButton;
    // Sets the check state in the object (and in the attached window, for drawing).
    void SetCheck(int state);
    // The state the object holds: what SetCheck set or the user's last click made it.
    int GetCheck() const { return check_; }

  protected:
    bool Intercept(orta::win::UINT message, orta::win::WPARAM wParam, orta::win::LPARAM lParam,
                   orta::win::LRESULT *result) override;

  private:
    int check_ = orta::win::BST_UNCHECKED;
};

class AFXStatic : public orta::win::Static {};

class AFXComboBox : public orta::win::ComboBox {
  public:
    // Adds text to the list; the index it got, or CB_ERR.
    int AddString(const std::string &text) const { return orta::win::ComboBox::AddString(text); }
};

// The list part of a host combo box, in the host's colours. Each setter keeps the colour and puts it
// on the attached window for the front end. The plug-in library defines and exports these members
// (plugin/combo_list_box.cpp); a program that uses them links the plug-in.
class AFXComboListBox : public orta::win::ListBox {
  public:
    AFXComboListBox();
    ~AFXComboListBox() override;
    void SetBackgroundColor(COLORREF color);
    void SetTextColor(COLORREF color);
    void SetSelectionColor(COLORREF color);
    void SetSelectedTextColor(COLORREF color);
    COLORREF BackgroundColor() const { return background_; }
    COLORREF TextColor() const { return text_; }
    COLORREF SelectionColor() const { return selection_; }
    COLORREF SelectedTextColor() const { return selectedText_; }
    void Attach(orta::win::HWND hwnd) override;

  private:
    void Apply() const;
    COLORREF background_;
    COLORREF text_;
    COLORREF selection_;
    COLORREF selectedText_;
};

// Creates a control of wrapper's class at run time on parent (rectangle in pixels) and attaches it;
// false, with nothing attached, when the window cannot be made.
bool CreateChildControl(orta::win::Control &wrapper, std::uint32_t style, const orta::win::Rect &rect,
                        orta::win::HWND parent, int id);

#endif
