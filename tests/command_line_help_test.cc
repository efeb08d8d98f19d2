// The installer's answers that install nothing, through the launcher, the
// delivered runtime and the bootstrap: the usage, the version, and the check
// of a downloaded installer file, on a sound file and on a damaged copy.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "archive/zip_reader.h"
#include "framework/install/command_line.h"
#include "framework/install/installer_version.h"
#include "tests/installer_user.h"

namespace tarvenix::e2e {
namespace {

namespace fs = std::filesystem;
using test::ProcessResult;

const char kInstaller[] = "Tarvenix-6.18.1-installer";

// A copy of the installer, with the runtime beside it, in which one byte in
// the middle of `entry_name`'s stored data is inverted.
std::string DamagedCopy(const InstallerUser& user, const std::string& entry_name) {
  // Call this once per user: copying the file and making the link both throw when their targets
  // already exist.
  const std::string dir = user.Scratch("damaged");
  fs::create_directories(dir);
  const std::string copy = dir + "/" + kInstaller;
  fs::copy_file(test::DistPath(kInstaller), copy);
  fs::create_directory_symlink(test::DistPath("jre"), dir + "/jre");
  std::string err;
  std::optional<ZipReader> zip = ZipReader::Open(copy, &err);
  EXPECT_TRUE(zip) << err;
  // ASSERT macros cannot be used in a function that returns a value, so a failed check is recorded
  // and the copy goes back undamaged.
  if (!zip) return copy;
  const ZipEntry* entry = zip->Find(entry_name);
  EXPECT_NE(entry, nullptr) << entry_name;
  if (entry == nullptr) return copy;
  std::fstream file(copy, std::ios::in | std::ios::out | std::ios::binary);
  // The entry's offset counts from the start of the archive, which need not be the start of the
  // file.
  const uint64_t header = zip->archive_start() + entry->local_header_offset;
  unsigned char lengths[4];
  // In a ZIP local header the name length is at byte 26 and the extra field length at byte 28, two
  // bytes each, low byte first.
  file.seekg(static_cast<std::streamoff>(header + 26));
  file.read(reinterpret_cast<char*>(lengths), 4);
  // The data follows the 30 fixed bytes, the name and the extra field. For
  // resources/packs/pack-Core the name takes 25 bytes, so without an extra field the data starts
  // at header + 55.
  const uint64_t data =
      header + 30 + (lengths[0] | lengths[1] << 8) + (lengths[2] | lengths[3] << 8);
  // The entry must not be empty: with a compressed size of 0 this position would lie past its
  // data.
  const auto at = static_cast<std::streamoff>(data + entry->compressed_size / 2);
  char byte;
  file.seekg(at);
  file.get(byte);
  // Reading moved the position one byte on, and a file stream needs a seek between a read and a
  // write.
  file.seekp(at);
  // Inverting changes the byte whatever it held, 0x00 to 0xff for example. The stream closes on
  // return, so the byte is in the file before the caller runs the copy.
  file.put(static_cast<char>(~byte));
  EXPECT_TRUE(file.good());
  return copy;
}

TEST(CommandLineHelpTest, HelpPrintsTheUsageOnStandardOutput) {
  InstallerUser user;
  for (const char* option : {"-help", "--help", "-h", "-?"}) {
    ProcessResult r = user.RunInstaller({option});
    EXPECT_EQ(r.exit_code, 0) << option << "\n" << Describe(r);
    // The launcher's own report lines come first.
    EXPECT_TRUE(r.out.ends_with(CommandLineUsage())) << option << "\n" << Describe(r);
    // An answer file can be given as a bare argument, so this checks that the option was not taken
    // for one.
    EXPECT_EQ(r.err.find("answer file"), std::string::npos) << option << "\n" << Describe(r);
  }
}

TEST(CommandLineHelpTest, VersionNamesTheProductAndTheEngine) {
  InstallerUser user;
  for (const char* option : {"-version", "--version"}) {
    // With -console in front, the version must still be answered instead of a console installation
    // starting.
    ProcessResult r = user.RunInstaller({"-console", option});
    EXPECT_EQ(r.exit_code, 0) << option << "\n" << Describe(r);
    EXPECT_TRUE(r.out.ends_with(std::string("Tarvenix 6.18.1\ninstaller engine ") +
                                kInstallerEngineVersion + "\n"))
        << option << "\n"
        << Describe(r);
  }
}

TEST(CommandLineHelpTest, VerifyAcceptsTheBuiltInstallerAndNamesADamagedPack) {
  InstallerUser user;
  ProcessResult sound = user.RunInstaller({"-verify"});
  EXPECT_EQ(sound.exit_code, 0) << Describe(sound);
  // The text sought starts after the number, so the count of packs may change without breaking the
  // test.
  EXPECT_NE(sound.out.find(" packs checked: the installer file is sound\n"), std::string::npos)
      << Describe(sound);

  const std::string copy = DamagedCopy(user, "resources/packs/pack-Core");
  // Run takes the program itself as the first argument, which lets the damaged copy run in place
  // of the built installer.
  ProcessResult damaged = user.Run({copy, "-verify"});
  EXPECT_EQ(damaged.exit_code, 1) << Describe(damaged);
  // The leading newline requires the pack's name to begin a line of the report.
  EXPECT_NE(damaged.out.find("\nresources/packs/pack-Core: "), std::string::npos)
      << Describe(damaged);
  // One inverted byte lies in one pack, so exactly one failure is due; the colon and space before
  // the 1 rule out a count such as 11.
  EXPECT_NE(damaged.out.find(": 1 failure; the installer file is damaged\n"), std::string::npos)
      << Describe(damaged);
  // Nothing was installed anywhere a default installation would go.
  EXPECT_FALSE(fs::exists(user.home() + "/Brevalon")) << Describe(damaged);
}

TEST(CommandLineHelpTest, UnreadableFilesAreNamedByTheirAbsolutePath) {
  InstallerUser user;
  struct Case {
    std::vector<std::string> args;
    std::string named;
  };
  // The arguments are relative and the expected names absolute, so each path must be resolved
  // against the scratch directory.
  const Case cases[] = {
      {{"-auto", "missing.xml"}, "answer file " + user.Scratch("missing.xml")},
      {{"-options", "missing.properties"}, "options file " + user.Scratch("missing.properties")},
      {{"-defaults-file", "d/missing", "-console"}, "defaults file " + user.Scratch("d/missing")},
  };
  for (const Case& c : cases) {
    ProcessResult r = user.RunInstaller(c.args);
    EXPECT_EQ(r.exit_code, 1) << Describe(r);
    EXPECT_NE(r.err.find("cannot read the " + c.named), std::string::npos) << Describe(r);
  }
}

TEST(CommandLineHelpTest, OptionsTemplateExplainsEachKeyAndInstallsAsWritten) {
  InstallerUser user;
  // The page offers the runtime's INSTALL_PATH: the default on this machine
  // would be a system directory.
  const std::string offered = user.Scratch("product");
  ProcessResult tmpl =
      user.RunInstaller({"-options-template", "t.properties"}, {"-DINSTALL_PATH=" + offered});
  // The later steps read and install from the template, so the test stops here if it was not
  // written.
  ASSERT_EQ(tmpl.exit_code, 0) << Describe(tmpl);
  const std::string text = test::ReadFile(user.Scratch("t.properties"));
  EXPECT_TRUE(text.starts_with("#INSTALL_PATH: the directory to install into")) << text;
  // The offered directory must appear twice, in the explanation and as the value on the very next
  // line.
  EXPECT_NE(text.find(" (default: " + offered + ")\nINSTALL_PATH=" + offered + "\n"),
            std::string::npos)
      << text;

  // This run gets no INSTALL_PATH from the runtime, so the target can only come from the template.
  ProcessResult run = user.RunInstaller({"-options", "t.properties"});
  EXPECT_EQ(run.exit_code, 0) << Describe(run);
  EXPECT_TRUE(fs::exists(offered + "/Uninstaller/uninstaller.jar")) << Describe(run);
  // The warning would mean that the template holds a key no page reads.
  EXPECT_EQ(run.err.find("Warning: the options file"), std::string::npos) << Describe(run);
}

TEST(CommandLineHelpTest, AMistypedOptionsKeyIsNamedWithTheKeysRead) {
  InstallerUser user;
  test::WriteFile(user.Scratch("typo.properties"), "INSTAL_PATH=" + user.Scratch("product") + "\n");
  ProcessResult r = user.RunInstaller({"-options", "typo.properties"});
  EXPECT_EQ(r.exit_code, 1) << Describe(r);
  // The newline right after INSTALL_PATH makes it the last key listed, and the file is named by
  // its absolute path although it was given as a relative one.
  EXPECT_NE(r.err.find("Warning: the options file " + user.Scratch("typo.properties") +
                       " sets INSTAL_PATH, which no page reads; the keys read are: "
                       "INSTALL_PATH\n"),
            std::string::npos)
      << Describe(r);
  // The directory under the mistyped key must not be used as the target.
  EXPECT_FALSE(fs::exists(user.Scratch("product")));
}

}  // namespace
}  // namespace tarvenix::e2e
