#pragma once
// TExtensionIconStyle: the platform's own style, except that the icon of a menu bar's or tool
// bar's extension button (the arrow shown when the bar is too narrow for its entries) is made
// from the style's pixmap for it. The style's own icon for it is read from image files by
// name, and Qt then asks every image plugin what each file is, loading them all: at the
// program's start, only for the main menu bar's hidden button.
#include <QProxyStyle>

namespace pb {

class TExtensionIconStyle : public QProxyStyle {
public:
    using QProxyStyle::QProxyStyle;
    QIcon standardIcon(StandardPixmap icon, const QStyleOption* option = nullptr,
                       const QWidget* widget = nullptr) const override;
};

}  // namespace pb
