// Files carried as message text, and the command lines of external programs.

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

#include "messages/attach/attachment_codec.h"
#include "messages/attach/external_command.h"

namespace {

// Checks the uuencode and base64 writers, the decoding of single uuencoded lines, and the
// splitting of external command lines into run flags and arguments. For the round trip, decodeAll
// skips lines until uuBeginName accepts one, then lets uudecodeLine append each line's bytes to
// one vector until the end line. The tests of foreign and damaged lines call the decoder functions
// directly. The shell test changes COMSPEC and SHELL for the whole process and restores them as
// its last step.
std::vector<uint8_t> bytesOf(const std::string& s) { return std::vector<uint8_t>(s.begin(), s.end()); }

std::vector<uint8_t> decodeAll(const std::vector<std::string>& lines) {
    std::vector<uint8_t> out;
    bool inside = false;
    for (const std::string& line : lines) {
        if (!inside) {
            inside = uuBeginName(line).has_value();
            continue;
        }
        // The zero-count line "`" before the end line needs no case of its own: uudecodeLine adds
        // nothing for it.
        if (isUuEndLine(line)) break;
        uudecodeLine(line, out);
    }
    return out;
}

TEST(Uuencode, FortyFiveBytesMakeOneFullLine) {
    const std::vector<std::string> lines = uuencodeLines("/home/kai/files/data.bin", std::vector<uint8_t>(45, 'a'));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0], "begin 644 data.bin\n");
    // The first character is the byte count plus 32: 45 + 32 = 77, which is 'M'.
    EXPECT_EQ(lines[1][0], 'M');
    // One count character, 60 characters for 15 groups of three bytes (four characters each), and
    // the newline.
    EXPECT_EQ(lines[1].size(), 1 + 60 + 1u);
    EXPECT_EQ(lines[2], "`\n");
    EXPECT_EQ(lines[3], "end\n");
    // Zero values are written as grave accents, never as blanks.
    const std::vector<std::string> zeros = uuencodeLines("z", std::vector<uint8_t>(3, 0));
    // '#' is 35, a count of 3. Three zero bytes split into four six-bit values of zero, hence four
    // grave accents.
    EXPECT_EQ(zeros[1], "#````\n");
}

TEST(Uuencode, AnyFileDecodesToItsBytes) {
    std::mt19937 random(7);
    // The sizes sit on the edges: nothing at all, incomplete groups of three, one byte either side
    // of a full 45-byte line, two full lines, and 1000 = 22 * 45 + 10 for a short last line.
    for (size_t size : {0u, 1u, 2u, 3u, 44u, 45u, 46u, 90u, 1000u}) {
        std::vector<uint8_t> bytes(size);
        for (uint8_t& b : bytes) b = uint8_t(random());
        EXPECT_EQ(decodeAll(uuencodeLines("f", bytes)), bytes) << size;
    }
}

TEST(Uudecode, LinesOfOtherEncoders) {
    std::vector<uint8_t> out;
    // '#' counts 3 bytes. The characters 8, 6, ) and C less 32 are 24, 22, 9 and 35; their 24 bits
    // regroup into 97, 98 and 99. The CR must not be taken for data.
    uudecodeLine("#86)C\r\n", out);  // "abc" with a CR LF line end
    EXPECT_EQ(out, bytesOf("abc"));
    out.clear();
    // A blank is 32, so as the count character it means zero bytes, just like the grave accent.
    uudecodeLine(" blank first: carries nothing", out);
    uudecodeLine("`", out);
    uudecodeLine("", out);
    EXPECT_TRUE(out.empty());
    // A count the line cannot hold gives what the line has, never more.
    uudecodeLine("M86)C", out);
    // 'M' promises 45 bytes, but the four characters after it hold only three.
    EXPECT_EQ(out.size(), 3u);
}

TEST(Uudecode, BeginLinesGiveAFileNameWithoutDirectories) {
    const struct {
        const char* line;
        const char* name;  // null: not a usable begin line
    } cases[] = {
        {"begin 644 picture.jpg\n", "picture.jpg"},
        {"begin 600 ../../.ssh/authorized_keys", "authorized_keys"},
        {"begin 644 /etc/passwd", "passwd"},
        {"begin 644 C:\\DOS\\FILE.TXT", "FILE.TXT"},
        {"begin 644 ..", nullptr},
        {"begin 644", nullptr},
        {"Begin 644 x", nullptr},
        {"beginning of a sentence", nullptr},
    };
    for (const auto& c : cases) {
        const std::optional<std::string> name = uuBeginName(c.line);
        // value_or turns a refused line into a visible "(none)", so the failure prints both names.
        if (c.name) EXPECT_EQ(name.value_or("(none)"), c.name) << c.line;
        else EXPECT_FALSE(name) << c.line;
    }
}

TEST(Base64, PaddingAndLineLength) {
    const std::vector<std::string> two = base64Lines("dir/two.bin", bytesOf("ab"));
    // Two header lines, the blank line that ends them, one data line and a closing blank line.
    ASSERT_EQ(two.size(), 5u);
    EXPECT_EQ(two[0], "Content-Type: application/octet-stream; name=\"two.bin\"\n");
    EXPECT_EQ(two[1], "Content-transfer-encoding: base64\n");
    EXPECT_EQ(two[2], "\n");
    // "ab" is 16 bits, filled up with two zero bits to 18: the values 24, 22 and 8 give Y, W and
    // I, and one '=' completes the group of four.
    EXPECT_EQ(two[3], "YWI=\n");
    EXPECT_EQ(two[4], "\n");
    EXPECT_EQ(base64Lines("one", bytesOf("a"))[3], "YQ==\n");
    const std::vector<std::string> long_ = base64Lines("x", std::vector<uint8_t>(100, 0xFF));
    EXPECT_EQ(long_[3].size(), 61u);  // 60 characters and the line end
    ASSERT_EQ(long_.size(), 3 + 3 + 1u);  // 136 characters: 60, 60 and 16
    // 100 bytes are 33 full groups and one byte. The last line holds 12 characters of full groups,
    // then "/w==" for the single 0xFF.
    EXPECT_EQ(long_[5], std::string(13, '/') + "w==\n");
}

TEST(ExternalCommand, SwitchesProgramAndArguments) {
    const struct {
        const char* line;
        uint32_t flags;
        std::vector<std::string> argv;
    } cases[] = {
        {"-NOCLS -PAUSE less /tmp/msg.txt", RunPauseOnError | RunSwap | RunPause, {"less", "/tmp/msg.txt"}},
        {"  -cls -nopauseonerror -bogus prog", RunClearScreen | RunSwap, {"prog"}},
        {"grep -i \"two words\" file", kDefaultRunFlags, {"grep", "-i", "two words", "file"}},
        {"echo $(rm -rf x); true", kDefaultRunFlags, {"echo", "$(rm", "-rf", "x);", "true"}},
        {"", kDefaultRunFlags, {}},
    };
    // Switches count only before the program name and in either case: -bogus is dropped there,
    // while the -i after grep stays an argument. Quotes keep blanks inside one argument. Shell
    // characters have no meaning, so "$(rm" and "x);" are plain words cut at the blanks.
    for (const auto& c : cases) {
        const ExternalCommand command = parseExternalCommand(c.line);
        EXPECT_EQ(command.flags, c.flags) << c.line;
        EXPECT_EQ(command.argv, c.argv) << c.line;
    }
}

TEST(ExternalCommand, ShellFromTheEnvironment) {
    const char* comspec = std::getenv("COMSPEC");
    // The value is copied because setenv and unsetenv may invalidate the pointer from getenv.
    // Afterwards the pointer serves only to tell whether the variable was set.
    const std::string savedComspec = comspec ? comspec : "";
    const char* shell = std::getenv("SHELL");
    const std::string savedShell = shell ? shell : "";
    ::setenv("COMSPEC", "/bin/zsh", 1);
    // COMSPEC is asked first, then SHELL, and /bin/sh is the last resort, so each step below
    // removes the variable that won before.
    EXPECT_EQ(shellCommand().argv, std::vector<std::string>{"/bin/zsh"});
    ::unsetenv("COMSPEC");
    ::setenv("SHELL", "/bin/bash", 1);
    EXPECT_EQ(shellCommand().argv, std::vector<std::string>{"/bin/bash"});
    ::unsetenv("SHELL");
    EXPECT_EQ(shellCommand().argv, std::vector<std::string>{"/bin/sh"});
    EXPECT_EQ(shellCommand().flags, kDefaultRunFlags);
    // Both variables are unset by now, so one that was missing at the start needs no action.
    if (comspec) ::setenv("COMSPEC", savedComspec.c_str(), 1);
    if (shell) ::setenv("SHELL", savedShell.c_str(), 1);
}

}  // namespace
