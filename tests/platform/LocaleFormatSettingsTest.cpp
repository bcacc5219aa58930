// The locale's formats as the engine reads them: the short time shows hours and minutes.
#include <gtest/gtest.h>

#include "platform/LocaleFormatSettings.h"

namespace pb {
namespace {

TEST(LocaleFormatSettings, ShortTimeHasNoSecondsWhateverTheLocale) {
    struct Case {
        QLocale locale;
        const char* shortTime;
    } cases[] = {
        {QLocale::c(), "hh:nn"},
        {QLocale(QLocale::English, QLocale::UnitedStates), "h:nn AM/PM"},
        {QLocale(QLocale::German, QLocale::Germany), "hh:nn"},
        {QLocale(QLocale::Finnish, QLocale::Finland), "h.nn"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.locale.name().toStdString());
        const TFormatSettings settings = FormatSettingsOf(c.locale);
        EXPECT_EQ(settings.ShortTimeFormat, c.shortTime);
        // The long time keeps them.
        EXPECT_NE(settings.LongTimeFormat.find("ss"), std::string::npos) << settings.LongTimeFormat;
    }
}

}  // namespace
}  // namespace pb
