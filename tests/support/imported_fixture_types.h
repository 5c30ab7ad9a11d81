#pragma once

// The two fixture types an import adds to a library, for the tests of the fixtures window and of a
// deleted type: a six-channel type (id 6, "Imported Six": red, green, blue, strobe, macro, and its
// intensity on the sixth) and a three-channel RGB par (id 7), each with its channel table.

#include <gtest/gtest.h>

#include <QString>
#include <utility>

#include "console/patch/fixture_channel_table.h"
#include "console/patch/fixture_library.h"

// Adds them to the library file `library` (whose ids must stay below 6), their channel tables to the
// "lcsv" folder of `folder`; the par is named `parName`.
inline void addImportedFixtureTypes(const QString& library, const QString& folder, const QString& parName) {
  FixtureLibrary lib;
  ASSERT_TRUE(readFixtureLibrary(library, lib));
  for (const FixtureTypeRecord& t : lib) ASSERT_LT(t.id, 6) << t.name.toStdString();
  FixtureTypeRecord six;
  six.id = 6;
  six.name = "Imported Six";
  six.channelCount = 6;
  six.intensity = 6;
  six.minIntensity = 7;
  six.red = 1;
  six.green = 2;
  six.blue = 3;
  FixtureChannelTable sixTable = FixtureChannelTable::blank();
  for (const auto& [row, function] :
       {std::pair{1, "Red"}, {2, "Green"}, {3, "Blue"}, {4, "Strobe"}, {5, "Macro"}, {6, "Intensity"}})
    sixTable.setChannel(row, "0-255", function);
  FixtureTypeRecord par;
  par.id = 7;
  par.name = parName;
  par.channelCount = 3;
  par.red = 1;
  par.green = 2;
  par.blue = 3;
  FixtureChannelTable parTable = FixtureChannelTable::blank();
  parTable.setChannel(1, "0-255", "Red");
  parTable.setChannel(2, "0-255", "Green");
  parTable.setChannel(3, "0-255", "Blue");
  lib.push_back(six);
  lib.push_back(par);
  ASSERT_TRUE(writeFixtureLibrary(library, lib).ok());
  ASSERT_TRUE(writeChannelTable(folder + "/lcsv/Imported Six.lcsv", sixTable).ok());
  ASSERT_TRUE(writeChannelTable(folder + "/lcsv/" + parName + ".lcsv", parTable).ok());
}
