#pragma once
// A scheduler control on a storage on virtual time: Monday 14 December 2026, 10:00, weeks
// starting on Monday. Helpers add events and render the control to an image.
#include <gtest/gtest.h>
#include <QImage>
#include <QPixmap>

#include <memory>
#include <string>

#include "common/DateTime.h"
#include "scheduler/EventPainter.h"
#include "scheduler/Scheduler.h"
#include "storage/EventFields.h"
#include "storage/SchedulerEvent.h"
#include "storage/SchedulerStorage.h"
#include "support/VirtualTime.h"

namespace pb::test {

class SchedulerTest : public ::testing::Test {
protected:
    TVirtualTime time{EncodeDateTime(2026, 12, 14, 10, 0)};
    TFormatSettings format = [] {
        TFormatSettings f;
        f.StartOfWeek = dMonday;
        return f;
    }();
    TEngineContext context{&time, &time, &format};
    TSchedulerStorage storage{context};
    std::unique_ptr<TScheduler> scheduler;

    const int monday = EncodeDate(2026, 12, 14);

    void SetUp() override {
        scheduler = std::make_unique<TScheduler>(storage, context);
        scheduler->resize(1000, 700);
        scheduler->show();
    }
    void TearDown() override { scheduler.reset(); }

    TSchedulerEvent* Add(const std::string& caption, TDateTime start, TDateTime finish,
                         std::int32_t label = kDefaultLabelColor, bool allDay = false) {
        TSchedulerEvent* e = storage.CreateEvent();
        e->SetCaption(caption);
        e->SetStart(start);
        e->SetFinish(finish);
        e->SetLabelColor(label);
        if (allDay)
            e->SetAllDayEvent(true);
        e->Post();
        return e;
    }
    static TDateTime At(int day, int hour, int minute = 0) {
        return day + EncodeTime(hour, minute);
    }

    QImage Render() const {
        return scheduler->grab().toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A rectangle of a part of the control in the control's coordinates.
    QRect ToControl(const QWidget& part, const QRect& rect) const {
        return QRect(part.mapTo(scheduler.get(), rect.topLeft()), rect.size());
    }
    // Pixels of exactly this colour inside rect (coordinates of the control).
    static int CountColor(const QImage& image, const QRect& rect, QColor color) {
        int n = 0;
        const QRect r = rect.intersected(image.rect());
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (image.pixelColor(x, y).rgb() == color.rgb())
                    ++n;
        return n;
    }
};

// Label colours of the program (red in the low byte).
inline constexpr std::int32_t kImportant = 0x008496FC;
inline constexpr std::int32_t kBusiness = 0x00E49E84;
inline constexpr std::int32_t kPersonal = 0x0064DEA4;

}  // namespace pb::test
