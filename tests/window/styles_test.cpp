/*
 * Tests the console's style handling. In every style, direction, size and mode, the tool bar
 * extension icons are identical to those of a plain QProxyStyle over the default style, both as
 * pixmaps and as painted. A window with a menu bar and tool bar also loads no image format plug-in
 * until the extension button is shown and painted. imageFormatPluginLoaded looks for an image
 * format plug-in in the process's memory map. painted renders an icon through QIcon::paint onto a
 * transparent image.
 */
#include "console/window/styles.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QImage>
#include <QMainWindow>
#include <QMenuBar>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleOption>
#include <QTest>
#include <QToolBar>

namespace {
// Looks for "/imageformats/" in /proc/self/maps, the process's map of loaded files, and returns
// false when that file cannot be opened.
bool imageFormatPluginLoaded() {
  QFile maps("/proc/self/maps");
  return maps.open(QIODevice::ReadOnly) && maps.readAll().contains("/imageformats/");
}

// The image is 3 pixels larger on each side than the target rectangle, so anything painted outside
// it also shows in the comparison.
QImage painted(const QIcon& icon, QSize size, QIcon::Mode mode) {
  QImage image(size + QSize(6, 6), QImage::Format_ARGB32_Premultiplied);
  image.fill(Qt::transparent);
  QPainter p(&image);
  icon.paint(&p, QRect(QPoint(3, 3), size), Qt::AlignCenter, mode);
  return image;
}
}  // namespace

// The tool bar extension buttons' icons are read when first painted, and are then the base style's
// own, in every style, direction, size and mode.
TEST(ToolBarExtensionIcon, IsTheBaseStylesIconInEveryStyleAndDirection) {
  // A QProxyStyle made without a base wraps the default native style, which serves as the
  // reference.
  QProxyStyle base;
  for (const QString& style : builtInStyleNames()) {
    ASSERT_TRUE(applyStyle(style));
    for (auto icon : {QStyle::SP_ToolBarHorizontalExtensionButton, QStyle::SP_ToolBarVerticalExtensionButton})
      for (auto direction : {Qt::LeftToRight, Qt::RightToLeft}) {
        QStyleOption option;
        option.direction = direction;
        const QIcon ours = QApplication::style()->standardIcon(icon, &option);
        const QIcon theirs = base.standardIcon(icon, &option);
        const std::string where =
            style.toStdString() + " icon " + std::to_string(icon) + " direction " + std::to_string(direction);
        EXPECT_FALSE(ours.isNull()) << where;
        EXPECT_EQ(ours.availableSizes(), theirs.availableSizes()) << where;
        // The non-square 12x20 size checks how each icon scales when width and height differ.
        for (QSize size : {QSize(8, 8), QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(12, 20)}) {
          EXPECT_EQ(ours.actualSize(size), theirs.actualSize(size)) << where;
          for (auto mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active}) {
            const std::string at = where + " size " + std::to_string(size.width()) + "x" +
                                   std::to_string(size.height()) + " mode " + std::to_string(mode);
            EXPECT_EQ(ours.pixmap(size, mode).toImage(), theirs.pixmap(size, mode).toImage()) << at;
            EXPECT_EQ(painted(ours, size, mode), painted(theirs, size, mode)) << at;
          }
        }
      }
  }
}

TEST(ToolBarExtensionIcon, AWindowWithAMenuBarAndToolBarsLoadsNoImagePlugInUntilTheButtonShows) {
  // A plug-in stays mapped once loaded, so the check means something only in a process that has
  // read no image yet.
  if (imageFormatPluginLoaded())
    GTEST_SKIP() << "an image was read before, in this process: run the test alone";
  ASSERT_TRUE(applyStyle("Slate Classico"));
  QMainWindow window;
  window.menuBar()->addMenu("File")->addAction("Open");
  QToolBar* bar = window.addToolBar("Tools");
  for (int i = 0; i < 12; ++i) bar->addAction(QString("Tool %1").arg(i));
  window.resize(900, 400);
  window.show();
  ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
  QApplication::processEvents();
  EXPECT_FALSE(imageFormatPluginLoaded());

  // Too narrow for its tools, the bar shows its extension button, painted with the icon.
  window.resize(200, 400);
  QApplication::processEvents();
  // "qt_toolbar_ext_button" is the object name Qt gives a tool bar's extension button.
  auto* extension = bar->findChild<QWidget*>("qt_toolbar_ext_button");
  ASSERT_NE(extension, nullptr);
  EXPECT_TRUE(QTest::qWaitFor([&] { return extension->isVisible(); }));
  // Grabbing paints the button, which reads the icon and loads the plug-in.
  extension->grab();
  EXPECT_TRUE(imageFormatPluginLoaded());
}
