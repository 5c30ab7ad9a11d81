/*
 * Checks which answerer a real dialog reaches: an installed test handler takes precedence over the
 * installed presenter, the presenter receives the dialog otherwise, and with neither installed the
 * result is the button set's default answer.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/message_dialog.h"

TEST(DialogPresenter, RealDialogsGoToTheInstalledPresenterAndWithoutOneGetTheirDefault) {
  // When VQ_DIALOG_LOG is set, dialogs never reach the presenter, so the checks below could not
  // hold.
  if (!qEnvironmentVariable("VQ_DIALOG_LOG").isEmpty())
    GTEST_SKIP() << "dialogs are answered from the environment";
  std::vector<QString> presented;
  setDialogPresenter([&](const MessageSpec& spec) {
    presented.push_back(spec.title);
    return DialogResult::No;
  });
  EXPECT_EQ(showMessage("Shown", "text", DialogIcon::Confirmation, Answers::YesNo), DialogResult::No);
  EXPECT_EQ(presented, std::vector<QString>{"Shown"});

  // A test handler comes first.
  setDialogHandler([](const MessageSpec&) { return DialogResult::Retry; });
  EXPECT_EQ(showMessage("Handled", "text", DialogIcon::Warning, Answers::OkCancel), DialogResult::Retry);
  setDialogHandler({});
  // The handler answered, so the presenter saw nothing new and its list still holds only "Shown".
  EXPECT_EQ(presented.size(), 1u);

  setDialogPresenter({});
  EXPECT_EQ(showMessage("Nobody", "text", DialogIcon::Confirmation, Answers::YesNo),
            defaultAnswer(DialogButtons::YesNo));
}
