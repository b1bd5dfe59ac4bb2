// The host's preferences as the plug-in sees them: one object per process (the host application and
// the plug-in link the same library), holding the fonts of the host's look — the text font for
// labels, fields, lists and check boxes, and the button font for push buttons — and the dialog
// background colour. Dialogs send each control its font; a font the preferences lack is sent as none.
#ifndef ORTA_PLATFORM_HOSTUTILS_KR_PREFERENCES_H
#define ORTA_PLATFORM_HOSTUTILS_KR_PREFERENCES_H

#include <memory>
#include <optional>
#include <string>

#include "platform/hostwidgets/widgets.h"
#include "platform/window/window.h"

struct KRFont {
    std::string face;
    int points = 8;
    bool bold = false;
    bool operator==(const KRFont &) const = default;
};

class KRPreferences {
  public:
    static KRPreferences &Instance();

    // The font handles to send with WM_SETFONT; 0 when the preferences have no such font. A handle
    // stays valid until its font is changed or removed.
    orta::win::HFONT GetTextFont() const { return Handle(textFont_); }
    orta::win::HFONT GetButtonFont() const { return Handle(buttonFont_); }
    // The host sets its fonts (none: remove it).
    void SetTextFont(std::optional<KRFont> font) { Replace(&textFont_, std::move(font)); }
    void SetButtonFont(std::optional<KRFont> font) { Replace(&buttonFont_, std::move(font)); }
    // The font a handle stands for, or null when it is none of the preferences' current fonts.
    const KRFont *FontFromHandle(orta::win::HFONT handle) const;

    COLORREF GetBackgroundColor() const { return background_; }
    void SetBackgroundColor(COLORREF color) { background_ = color; }

    // Back to the host's defaults: Arial 8 for text, Arial 8 bold for buttons, the cream background.
    void Reset();

  private:
    KRPreferences() { Reset(); }
    static orta::win::HFONT Handle(const std::unique_ptr<KRFont> &font) {
        return reinterpret_cast<orta::win::HFONT>(font.get());
    }
    static void Replace(std::unique_ptr<KRFont> *slot, std::optional<KRFont> font) {
        *slot = font ? std::make_unique<KRFont>(std::move(*font)) : nullptr;
    }
    std::unique_ptr<KRFont> textFont_;
    std::unique_ptr<KRFont> buttonFont_;
    COLORREF background_ = 0;
};

#endif
