// The saved window style at start-up, and choosing one in the tool bar's style box.

#include <QComboBox>

#include "console/engine/console_settings.h"
#include "console/window/main_window.h"
#include "console/window/styles.h"

void Tform1::applySavedStyle() {
  // Read as the settings are read later (same file, same default), before any widget of the window
  // exists: every widget is then polished once, in the style it keeps. A name that is no style is
  // left to the settings, which report it.
  ConsoleSettings saved;
  readSettings(SettingsFile(S.MainIniFile.isEmpty() ? MainIniPath() : S.MainIniFile).values(), saved);
  if (saved.Style != activeStyleName() && builtInStyleNames().contains(saved.Style, Qt::CaseInsensitive))
    applyStyle(saved.Style);
}

void Tform1::chooseStyle(const QString& name) {
  if (name == activeStyleName() || !applyStyle(name)) return;
  Settings.Style = name;
  // The tool bar's box names the style in use, wherever it was chosen.
  if (auto* box = findChild<QComboBox*>("scComboBox1")) box->setCurrentText(name);
  // The choice holds for the next start as well.
  SettingsFile ini(S.MainIniFile);
  writeStyleSetting(ini.values(), S);
  ini.saveIfModified();
  // A cue list drawn in the style's skin colour follows the new style.
  SetColor();
}
