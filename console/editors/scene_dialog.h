#pragma once

// The scene dialog (`TForm7`, "Scenes"): the scenes of the show's scene file, saving the channel
// levels as a scene, loading a scene into the level edits (or adding it to the channels at zero),
// deleting scenes, swapping in another scene file and giving a scene a bump key F5..F12.

#include <QDialog>
#include <QString>
#include <functional>
#include <vector>

#include "console/engine/channel_levels.h"
#include "console/engine/scene_file.h"

struct ConsoleState;
struct SessionState;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;

// What the scene dialog needs of the main window.
class SceneHost {
 public:
  virtual ~SceneHost() = default;
  virtual const ConsoleState& state() = 0;
  // The session flags the dialog changes: the scene file in use, the unrecorded changes.
  virtual SessionState& session() = 0;
  // The bump keys' scenes, kept by the bump engine: the scenes read name their keys, a key chosen
  // here is written into its scene and moved, a deleted scene plays from no key.
  virtual void takeSceneKeys(const std::vector<SceneRecord>& scenes) = 0;
  virtual bool applySceneKeyEdit(const SceneKeyEdit& edit, QString* error) = 0;
  virtual void sceneDeleted(int record) = 0;
  // The text of channel ch's level edit (1-based), and writing it (an operator's change unless the
  // caller holds updateLevelEdits()).
  virtual QString levelEditText(int ch) = 0;
  virtual void setLevelEditText(int ch, const QString& text) = 0;
  // A span of the program's own writes of the level edits, from the levels that own them.
  virtual ChannelLevels::EditsUpdate updateLevelEdits() = 0;
  virtual void setLevelEditColour(int ch, int bgr) = 0;
  // The program's own path (the rep scene file is the program's path with ".scne").
  virtual QString programPath() = 0;
  // The scene file could not be read or written (reported under the scene file's own title).
  virtual void sceneFileError(const QString& message) = 0;
};

// The show's scene file made empty when it is missing while the show's cue file exists.
void createMissingSceneFile(SceneHost& host);
// Reads the show's scene file and gives the bump keys its scenes. False (and nothing changes) when
// there is no scene file, or when it cannot be read: that is reported when `reportErrors`.
bool readSceneKeys(SceneHost& host, bool reportErrors, std::vector<SceneRecord>* scenes = nullptr);

class TForm7 : public QDialog {
  Q_OBJECT
 public:
  explicit TForm7(SceneHost& host, QWidget* parent = nullptr);
  ~TForm7() override;

  void FormActivate();
  // The list read again from the show's scene file (with its bump keys). `reportErrors`: false
  // where the file was read, and a failure reported, already.
  void Readlist(bool reportErrors = true);
  void btnclick();
  void scenelistClick(int row);
  void sceneaddChange();
  void loadsaveClick();
  void loadaddClick();
  void ChangeScene();
  void bumpFkeyCloseUp();
  void userepClick();
  void exitClick();

  // Another scene file chosen in "Open a different Scene file" (replaceable in tests): "" when
  // cancelled.
  std::function<QString()> chooseSceneFile;

  int SceneCount = 0;
  int SelectedScene = 0;  // grid row of the selected scene (record + 1); 0 none
  bool SceneAddMode = false;
  bool BumpKeyChanged = false;
  QString SavedButtonCaption;

  QLabel* textbox = nullptr;
  QTableWidget* scenelist = nullptr;
  QLineEdit* sceneadd = nullptr;
  QPushButton* loadsave = nullptr;
  QPushButton* loadadd = nullptr;
  QPushButton* exit = nullptr;
  QComboBox* bumpFkey = nullptr;
  QCheckBox* userep = nullptr;

 protected:
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QString sceneFile() const;
  int rowKey(int row) const;
  void clearList();

  SceneHost& host_;
};
