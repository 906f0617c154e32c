// LocKey: gives the controls of a loaded interface file their text from the string property
// "locKey" that the file sets on them. Sets texts only; never lays anything out.
#pragma once

class Localizer;
class QObject;
class QWidget;

namespace LocKey {

// The dynamic property an interface file sets (stdset="0" in Designer).
inline constexpr const char* kPropertyName = "locKey";

// Looks the key of every control under root (root included) up and puts the text where that
// kind of control shows it: line edits and labels (text), buttons (text), actions (text), menus
// (title), table and tree headers (the section's text; the key is written in the header item's
// "whatsThis"), tab pages (the tab's text) and the root itself (window title). An empty key gives
// an empty text; the property is removed afterwards, so reading locKey gives no value.
void applyTo(QWidget* root, const Localizer& localizer);

// The same for one object whose locKey was just set.
void applyToObject(QObject* object, QWidget* root, const Localizer& localizer);

} // namespace LocKey
