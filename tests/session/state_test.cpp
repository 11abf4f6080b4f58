/*
 * Fills the state the editor keeps between calls and checks that resetSessionState brings its
 * start-up values back.
 */
#include "session/state.h"

#include <gtest/gtest.h>

namespace vendrax {
namespace {

TEST(SessionState, ResetForgetsWhatTheEditorCarriesFromCallToCall) {
  // Differs from the start-up value, as do the fields below; otherwise the checks would pass even
  // without a reset.
  editorRun.carried.searchText = "Tag";
  editorRun.carried.searchIgnoreCase = "n";
  editorRun.carried.replaceWith = "Nacht";
  editorRun.carried.replacements = 10;
  editorRun.carried.lastDirection = 2;
  editorRun.textMemoryBudget = 5;
  resetSessionState();
  EXPECT_EQ(editorRun.carried.searchText, "");
  EXPECT_EQ(editorRun.carried.searchIgnoreCase, "j");
  EXPECT_EQ(editorRun.carried.replaceWith, "");
  EXPECT_EQ(editorRun.carried.replacements, 0);
  EXPECT_EQ(editorRun.carried.lastDirection, 0);
  EXPECT_EQ(editorRun.textMemoryBudget, 64 * 1024);
}

}  // namespace
}  // namespace vendrax
