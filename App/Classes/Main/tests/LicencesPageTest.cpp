// The licences page the build writes, from copyright files given to its script.

#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include "MainTestSupport.h"
#include "tests/fixtures/ChildProcess.h"
#include "tests/fixtures/ScopedTemporaryDirectory.h"

namespace {

// The usual layout of a machine-readable copyright file: the files paragraphs name their
// licences, and each licence's text follows in a paragraph of its own; one text stands inline.
constexpr const char* kCopyright =
    "Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/\n"
    "\n"
    "Files: *\n"
    "Copyright: 2001 Example Makers\n"
    "License: Example-1\n"
    "\n"
    "Files: extra/*\n"
    "Copyright: 2002 Other Makers\n"
    "License: Other-2\n"
    " The other licence, given inline.\n"
    "\n"
    "License: Example-1\n"
    " Permission to use this software is granted.\n"
    " .\n"
    " It comes without any warranty.\n";

TEST(LicencesPageTest, EachLicenceNamedByFilesShowsItsTextWhereverTheFileGivesIt) {
  const kbtest::ScopedTemporaryDirectory folder("kb-licences-");
  const auto copyright = folder.path() / "copyright";
  std::ofstream(copyright) << kCopyright;
  const auto page = folder.path() / "licences.html";
  kbtest::ChildProcess script({KB_SOURCE_DIR "/scripts/licences-page", "--copyright", "libexample1",
                               "1.0-1", copyright.string(), page.string()});
  ASSERT_EQ(script.waitForExit(30), 0) << script.output();

  const std::string html = maintest::readFile(page);
  EXPECT_NE(html.find("<p>Licences: Example-1, Other-2</p>"), std::string::npos) << html;
  EXPECT_NE(html.find(">Example-1</h3>\n<pre>Permission to use this software is granted.\n\n"
                      "It comes without any warranty.</pre>"),
            std::string::npos)
      << html;
  EXPECT_NE(html.find(">Other-2</h3>\n<pre>The other licence, given inline.</pre>"),
            std::string::npos)
      << html;
}

}  // namespace
