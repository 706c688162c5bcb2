// testutil -- small helpers shared by the tests of both builds.
#ifndef BV_TESTUTIL_H
#define BV_TESTUTIL_H

#include <string>
#include <vector>

// A fresh, empty folder for one test (under the build tree); removed by the
// next run, not by the test, so a failure can be looked at.
std::string TestTempDir(const char *name);

// The same under a short root outside the build tree (the drive root on
// Windows, /tmp on the host), one per build tree, for fixtures whose names
// come near the system's path limit: they must not depend on how deep the
// checkout sits.
std::string ShortTempDir(const char *name);

// Path of a file below the source tree (BV_SOURCE_DIR), e.g. "tests/data/x".
std::string SourcePath(const char *relative);
// Path of a file below the build tree (BV_BINARY_DIR), e.g. "icons/bvicon.dll",
// as Windows calls such as LoadLibrary take it: a Unix tree on drive Z:, with
// backslashes.
std::string BuildPath(const char *relative);

std::string ReadWholeFile(const std::string &path);
void WriteWholeFile(const std::string &path, const std::string &bytes);

// Scripted answers for the ask sink: the next questions get these answers in
// order; every question asked is recorded as "caption|text".
void ScriptAnswers(const std::vector<int> &answers);
const std::vector<std::string> &AskedQuestions();
// How many of the questions asked contain `part`.
int AskedCount(const char *part);
void ClearAskScript();

#endif
