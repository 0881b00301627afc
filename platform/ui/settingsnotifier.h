// CSettingsNotifier: the one application-wide notice that settings changed, which the frames and
// the views connect to.
#pragma once

#include <QObject>

class CSettingsNotifier : public QObject
{
    Q_OBJECT
  public:
    // What changed: the options of the Options dialog (and the start-up load), or the text
    // format (fonts, colours, tab width, white space) of the editor and the output windows.
    enum class Change { Options, TextFormat };
    Q_ENUM(Change)

    static CSettingsNotifier& Instance();
    // Tells everyone connected, at once, on the calling (user-interface) thread.
    static void Announce(Change change);

  signals:
    void settingsChanged(CSettingsNotifier::Change change);

  private:
    CSettingsNotifier() = default;
};
