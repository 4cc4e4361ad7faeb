/*
 * Exercises a store of registry-like keys kept in one text file. An environment variable points
 * the store at a file in a temporary folder, so each test can work from both ends: it writes the
 * text by hand and reads it through a key, or writes through a key and compares the text. A key
 * has to be opened in a scope before its values can be read or written.
 */
#include "platform/settings_store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "platform/files.h"
#include "platform/system.h"
#include "test_support.h"

namespace {

using plat::SettingsKey;
using plat::SettingsScope;
using testsupport::readFile;
using testsupport::writeFile;

// The path below the root that the scope selects: User looks in the section starting with
// HKEY_CURRENT_USER, Machine in the one starting with HKEY_LOCAL_MACHINE.
const char* const GAME_KEY = "SOFTWARE\\Marvolden\\Veskarn";

// Points the store at a file of a fresh folder for the duration of a test.
class SettingsStoreTest : public testing::Test {
protected:
    // Only the path is set here. The folder and the file are left out, so that a test can see the
    // store create them.
    void SetUp() override {
        path_ = dir_.file("config/veskarn/registry.ini");
        setenv("VESKARN_REGISTRY", path_.c_str(), 1);
    }
    void TearDown() override { unsetenv("VESKARN_REGISTRY"); }

    // Returns void because ASSERT_TRUE leaves the function with a plain return.
    void writeRegistry(const std::string& text) {
        ASSERT_TRUE(plat::createDirectories(dir_.file("config/veskarn")));
        writeFile(path_, text);
    }

    // googletest builds a new fixture object for each test, so no test sees the file of another.
    testsupport::TempDir dir_;
    std::string path_;
};

}  // namespace

TEST_F(SettingsStoreTest, TellsMissingKeyFromMissingValue) {
    writeRegistry(
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvolden\\Veskarn]\n"
        "\"pathApp\"=\"/opt/veskarn\"\n"
        "\"AppLanguage\"=dword:00000001\n");
    // One object serves all the opens below; after the failed ones it is still closed.
    SettingsKey key;
    EXPECT_FALSE(key.open(SettingsScope::User, GAME_KEY, false)) << "other scope";
    // A section makes only its full path a key; the shorter path above it does not exist by
    // itself.
    EXPECT_FALSE(key.open(SettingsScope::Machine, "SOFTWARE\\Marvolden", false)) << "parent only";
    EXPECT_FALSE(key.isOpen());

    // Names compare without regard to case, as the registry's do.
    ASSERT_TRUE(key.open(SettingsScope::Machine, "software\\MARVOLDEN\\veskarn", false));
    std::string text;
    uint32_t number = 0;
    EXPECT_TRUE(key.readString("PATHAPP", text));
    EXPECT_EQ(text, "/opt/veskarn");
    EXPECT_TRUE(key.readDword("AppLanguage", number));
    EXPECT_EQ(number, 1u);
    EXPECT_FALSE(key.readString("pathCdVideo", text)) << "missing value";
    // The two types do not convert into each other: a value of the other type reads as if it were
    // missing.
    EXPECT_FALSE(key.readDword("pathApp", number)) << "string read as number";
    EXPECT_FALSE(key.readString("AppLanguage", text)) << "number read as string";

    key.close();
    EXPECT_FALSE(key.readString("pathApp", text)) << "closed key";
}

TEST_F(SettingsStoreTest, CreatesFolderFileAndKeyAndRoundTripsValues) {
    SettingsKey key;
    // Without the create flag a missing file is simply a missing key.
    ASSERT_FALSE(key.open(SettingsScope::User, GAME_KEY, false));
    ASSERT_TRUE(key.open(SettingsScope::User, GAME_KEY, true));
    ASSERT_TRUE(key.writeString("LastID", "Bob"));
    // A number with its top bit set is accepted as well; the next write takes its place.
    ASSERT_TRUE(key.writeDword("Brightness", 0xDEADBEEF));
    ASSERT_TRUE(key.writeDword("Brightness", 8));  // replaces, does not add

    // The whole text is compared, so a second Brightness line or a stray blank line would show.
    EXPECT_EQ(readFile(path_),
              "[HKEY_CURRENT_USER\\SOFTWARE\\Marvolden\\Veskarn]\n"
              "\"LastID\"=\"Bob\"\n"
              "\"Brightness\"=dword:00000008\n");

    // A second object finds the values while the first is still open, so they do not live in the
    // first key alone.
    SettingsKey again;
    ASSERT_TRUE(again.open(SettingsScope::User, GAME_KEY, false));
    std::string name;
    uint32_t brightness = 0;
    EXPECT_TRUE(again.readString("LastID", name));
    EXPECT_EQ(name, "Bob");
    EXPECT_TRUE(again.readDword("Brightness", brightness));
    EXPECT_EQ(brightness, 8u);
}

TEST_F(SettingsStoreTest, WritesIntoTheRightSectionAndKeepsTheRest) {
    writeRegistry(
        "; written by hand\n"
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvolden\\Veskarn]\n"
        "\"pathApp\"=\"/opt/veskarn\"\n"
        "\n"
        "[HKEY_CURRENT_USER\\SOFTWARE\\Marvolden\\Veskarn]\n"
        "\"LastID\"=\"Ann\"\n");
    SettingsKey machine;
    ASSERT_TRUE(machine.open(SettingsScope::Machine, GAME_KEY, false));
    ASSERT_TRUE(machine.writeDword("AppVersion", 0x1234));
    // The new line goes after the last value of its own section, before the blank line and not at
    // the end of the file. The number is padded to eight hex digits, and the comment on top
    // survives.
    EXPECT_EQ(readFile(path_),
              "; written by hand\n"
              "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvolden\\Veskarn]\n"
              "\"pathApp\"=\"/opt/veskarn\"\n"
              "\"AppVersion\"=dword:00001234\n"
              "\n"
              "[HKEY_CURRENT_USER\\SOFTWARE\\Marvolden\\Veskarn]\n"
              "\"LastID\"=\"Ann\"\n");
}

TEST_F(SettingsStoreTest, EscapesOddBytesAndKeepsLatin1Raw) {
    // Backslash, quote, line ends, a control byte, NUL padding (as a fixed-size
    // name buffer is written) and Latin-1 letters.
    const std::string odd = std::string("C:\\Jo\"s\xE9\n\r\x01", 11) + std::string(3, '\0');
    SettingsKey key;
    ASSERT_TRUE(key.open(SettingsScope::User, GAME_KEY, true));
    ASSERT_TRUE(key.writeString("odd", odd));
    // Backslash and quote get a backslash before them, control bytes become \x and two hex digits,
    // and the byte E9 stays as it is. The 11 bytes of the literal and the three NULs make 14, and
    // the comparison below needs all of them back.
    EXPECT_NE(readFile(path_).find("\"odd\"=\"C:\\\\Jo\\\"s\xE9\\x0A\\x0D\\x01\\x00\\x00\\x00\"\n"),
              std::string::npos)
        << readFile(path_);
    std::string back;
    ASSERT_TRUE(key.readString("odd", back));
    EXPECT_EQ(back, odd);
}

TEST_F(SettingsStoreTest, IgnoresMalformedLinesAndKeepsThem) {
    // Each line breaks one rule: a missing closing quote, an unknown escape, an escape with one
    // digit instead of two, nine hex digits, a letter that is no hex digit, text after the value,
    // no name. The unclosed section line does not end the section, so "good" below it still
    // belongs to the key.
    const std::string garbage =
        "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Marvolden\\Veskarn]\n"
        "\"unterminated\n"
        "\"badEscape\"=\"a\\qb\"\n"
        "\"cut\"=\"abc\\x4\"\n"
        "\"tooLong\"=dword:123456789\n"
        "\"notHex\"=dword:12g4\n"
        "\"trailing\"=\"x\" junk\n"
        "=\"no name\"\n"
        "[unclosed section\n"
        "plain words\n"
        "\"good\"=dword:0000002A\r\n";
    writeRegistry(garbage);
    SettingsKey key;
    ASSERT_TRUE(key.open(SettingsScope::Machine, GAME_KEY, false));
    std::string text;
    uint32_t number = 0;
    // Both readers are tried, as a malformed line must not count as a value of either type.
    for (const char* name : {"unterminated", "badEscape", "cut", "tooLong", "notHex", "trailing"}) {
        EXPECT_FALSE(key.readString(name, text)) << name;
        EXPECT_FALSE(key.readDword(name, number)) << name;
    }
    ASSERT_TRUE(key.readDword("good", number)) << "a CRLF line still reads";
    // 0x2A is 2 * 16 + 10 = 42.
    EXPECT_EQ(number, 42u);

    // The malformed line is no value to replace, so the new one is written beside it and is the
    // one read back.
    ASSERT_TRUE(key.writeString("cut", "fixed"));
    const std::string after = readFile(path_);
    EXPECT_NE(after.find("\"cut\"=\"abc\\x4\"\n"), std::string::npos) << "bad line kept";
    EXPECT_NE(after.find("plain words\n"), std::string::npos);
    ASSERT_TRUE(key.readString("cut", text));
    EXPECT_EQ(text, "fixed");
}

TEST_F(SettingsStoreTest, RefusesAnOversizedFileWithoutTouchingIt) {
    // The section is valid and the filler is one long comment of 1,126,400 bytes, a little over 1
    // MiB, so the size is the only reason to refuse.
    const std::string huge = "[HKEY_CURRENT_USER\\SOFTWARE\\Marvolden\\Veskarn]\n" +
                             std::string(1100 * 1024, ';') + "\n";
    writeRegistry(huge);
    SettingsKey key;
    // Even with the create flag, the file must not be replaced by a new one.
    EXPECT_FALSE(key.open(SettingsScope::User, GAME_KEY, true));
    EXPECT_EQ(readFile(path_).size(), huge.size());
}

TEST_F(SettingsStoreTest, FilePathFollowsTheEnvironment) {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // Copied before the environment changes, since a later setenv or unsetenv may invalidate the
    // pointer from getenv. The optional keeps an unset variable apart from an empty one.
    const std::optional<std::string> savedXdg = xdg ? std::optional<std::string>(xdg) : std::nullopt;

    EXPECT_EQ(plat::settingsFilePath(), path_);
    // The variable naming the file outright comes first; without it the path is built from the
    // configuration folder, and without that from the home folder.
    unsetenv("VESKARN_REGISTRY");
    setenv("XDG_CONFIG_HOME", "/cfg", 1);
    EXPECT_EQ(plat::settingsFilePath(), "/cfg/veskarn/registry.ini");
    unsetenv("XDG_CONFIG_HOME");
    const char* home = std::getenv("HOME");
    if (home && *home) {
        EXPECT_EQ(plat::settingsFilePath(), std::string(home) + "/.config/veskarn/registry.ini");
    }
    // Nothing to do if it was unset before, because it is unset at this point.
    if (savedXdg) setenv("XDG_CONFIG_HOME", savedXdg->c_str(), 1);
}
