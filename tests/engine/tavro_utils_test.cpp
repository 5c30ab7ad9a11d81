/*
 * Unit tests for the general helpers: splitting text on a separator, number parsing that gives
 * zero on bad text, and a spaced hex dump. They also cover a rounding multiply-divide used for DPI
 * scaling, a font read from and written to one comma-separated INI key, and a file copy that
 * throws on errors.
 */
#include "console/engine/tavro_utils.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <stdexcept>

#include "platform/ini_file.h"

TEST(SplitStr, PiecesAroundSeparators) {
  struct Case {
    QByteArray text;
    std::vector<QByteArray> pieces;
  } cases[] = {
      {"", {""}},        {"5", {"5"}}, {"|", {""}}, {"|12|7|", {"", "12", "7"}}, {"a,,b", {"a", "", "b"}},
      {",a", {"", "a"}},
  };
  for (const Case& c : cases) {
    // Texts containing '|' split on it and the rest on ','; a leading separator gives an empty
    // first piece, while a trailing one adds no empty piece.
    const char sep = c.text.contains('|') ? '|' : ',';
    EXPECT_EQ(SplitStr(c.text, sep), c.pieces) << c.text.constData();
  }
}

TEST(SafeConversions, RejectedTextGivesZero) {
  EXPECT_EQ(StrToIntSafe(""), 0);
  EXPECT_EQ(StrToIntSafe("12a"), 0);
  EXPECT_EQ(StrToIntSafe("12"), 12);
  EXPECT_EQ(StrToIntSafe("-7"), -7);
  // A leading $ reads hex; 99999999999 is out of int range and gives 0.
  EXPECT_EQ(StrToIntSafe("$FF"), 255);
  EXPECT_EQ(StrToIntSafe("99999999999"), 0);
  EXPECT_EQ(AnsiToIntSafe("42"), 42);
  EXPECT_DOUBLE_EQ(StrToFloatSafe("2.5"), 2.5);
  EXPECT_DOUBLE_EQ(StrToFloatSafe("x"), 0);
  EXPECT_DOUBLE_EQ(StrToFloatSafe(""), 0);
}

TEST(HexDump, UpperCaseGroupsWithAMarkEveryFiftyBytes) {
  EXPECT_EQ(HexDump(QByteArray("\x00\x7E\xFF", 3)), "00 7E FF ");
  EXPECT_EQ(HexDump(QByteArray()), "");
  const QByteArray dump = HexDump(QByteArray(100, '\x01'));
  // A '* ' mark follows each run of 50 bytes.
  EXPECT_EQ(dump, QByteArray("01 ").repeated(50) + "* " + QByteArray("01 ").repeated(50) + "* ");
}

TEST(DpiScale, MulDivRounding) {
  // 16 at 144 DPI is 16 x 144 / 96 = 24; at 96 a value is unchanged.
  EXPECT_EQ(DpiScaleAt(16, 144), 24);
  EXPECT_EQ(DpiScaleAt(37, 96), 37);
  EXPECT_EQ(MulDiv(5, 1, 2), 3);  // halves away from zero
  EXPECT_EQ(MulDiv(-5, 1, 2), -3);
  EXPECT_EQ(MulDiv(7, 120, 96), 9);  // 8.75
}

TEST(Fonts, SaveAndLoadOneKey) {
  IniFile ini;
  TFont font;
  ini.setText("[Settings]\nFont=Arial,0,255,12,1\n");
  LoadFont(ini, "Settings", font);
  EXPECT_EQ(font.Name, "Arial");
  EXPECT_EQ(font.Charset, 0);
  EXPECT_EQ(font.Color, 255);
  EXPECT_EQ(font.Size, 12);
  EXPECT_EQ(font.Style, 1);
  EXPECT_TRUE(font.toQFont().bold());

  TFont kept;
  const TFont before = kept;
  // Empty fields after the name leave the font's earlier values in place.
  ini.setText("[Settings]\nFont=Verdana,,,,\n");
  LoadFont(ini, "Settings", kept);
  EXPECT_EQ(kept.Name, "Verdana");
  EXPECT_EQ(kept.Size, before.Size);
  EXPECT_EQ(kept.Style, before.Style);

  TFont unchanged;
  ini.setText("");
  LoadFont(ini, "Settings", unchanged);
  EXPECT_EQ(unchanged.Name, before.Name);

  ini.setText("[Settings]\nFont=Tahoma, x ,3,y\n");  // missing fourth comma: size onwards untouched
  TFont partial;
  LoadFont(ini, "Settings", partial);
  EXPECT_EQ(partial.Name, "Tahoma");
  EXPECT_EQ(partial.Charset, before.Charset);
  EXPECT_EQ(partial.Color, 3);
  EXPECT_EQ(partial.Size, before.Size);

  SaveFont(ini, "Settings", font);
  EXPECT_EQ(ini.readString("Settings", "Font", ""), "Arial,0,255,12,1");
}

TEST(CopyFileStream, CopiesWholeFilesAndRaisesErrors) {
  QTemporaryDir dir;
  // Over 3 MiB of bytes following i x 7 check that the whole file arrives byte for byte.
  QByteArray data(3 * 1048576 + 17, '\0');
  for (int i = 0; i < data.size(); ++i) data[i] = char(i * 7);
  QFile src(dir.filePath("a.lcue"));
  ASSERT_TRUE(src.open(QIODevice::WriteOnly));
  src.write(data);
  src.close();
  CopyFileStream(dir.filePath("a.lcue"), dir.filePath("b.lcue"));
  QFile dst(dir.filePath("b.lcue"));
  ASSERT_TRUE(dst.open(QIODevice::ReadOnly));
  EXPECT_EQ(dst.readAll(), data);
  // A missing source and a target folder that does not exist both throw runtime_error.
  EXPECT_THROW(CopyFileStream(dir.filePath("missing"), dir.filePath("c")), std::runtime_error);
  EXPECT_THROW(CopyFileStream(dir.filePath("a.lcue"), dir.filePath("no/such/dir/c")), std::runtime_error);
}
