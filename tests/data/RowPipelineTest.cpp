/*
 * Checks a pipeline that takes pointers pushed by one thread, passes them to a handler and then
 * hands them back through a release callback. The tests push numbered heap items, drain, and
 * compare what the callbacks recorded: the order of handling, the count of releases and the
 * releasing thread. The callbacks write to plain locals of the test, so the test reads these after
 * drain() has come back or the pipeline has been destroyed.
 */
#include "data/RowPipeline.h"

#include <QTest>

#include <stdexcept>
#include <thread>
#include <vector>

using namespace data;

namespace {

struct Item {
    int number;
};

} // namespace

class RowPipelineTest : public QObject {
    Q_OBJECT
private slots:
    void handlesInOrderAndReleasesOnTheProducer_data();
    void handlesInOrderAndReleasesOnTheProducer();
    void failureIsRethrownAndStopsTheHandling();
    void destroyedUndrainedReleasesEverything();
};

void RowPipelineTest::handlesInOrderAndReleasesOnTheProducer_data()
{
    QTest::addColumn<int>("items");
    QTest::addColumn<int>("handlerPauseUs"); // a slow handler fills the ring
    QTest::addColumn<int>("drainEvery");
    QTest::newRow("one") << 1 << 0 << 1;
    QTest::newRow("many, fast") << 100000 << 0 << 256;
    QTest::newRow("over the ring, slow handler") << 3000 << 20 << 3000;
    // 40 items drained every 7: drains after 7, 14 and so on to 35, and the final drain takes the
    // last 5.
    QTest::newRow("producer slower than the spin") << 40 << 0 << 7; // the handler sleeps between
}

void RowPipelineTest::handlesInOrderAndReleasesOnTheProducer()
{
    QFETCH(int, items);
    QFETCH(int, handlerPauseUs);
    QFETCH(int, drainEvery);
    std::vector<int> handled;
    std::vector<Item *> released;
    bool releasedElsewhere = false;
    const std::thread::id producer = std::this_thread::get_id();
    {
        // The inner scope destroys the pipeline before the releases are counted, since some may
        // come as late as its destructor. The locals the callbacks refer to must outlive it.
        RowPipeline pipeline(
            [&](void *item) {
                handled.push_back(static_cast<Item *>(item)->number);
                if (handlerPauseUs)
                    std::this_thread::sleep_for(std::chrono::microseconds(handlerPauseUs));
            },
            [&](void *item) {
                releasedElsewhere = releasedElsewhere || std::this_thread::get_id() != producer;
                released.push_back(static_cast<Item *>(item));
            });
        for (int i = 0; i < items; ++i) {
            // The pause is chosen by the item count, so another data row with 40 items would get
            // it too.
            if (items == 40)
                std::this_thread::sleep_for(std::chrono::microseconds(300));
            pipeline.push(new Item{i});
            if ((i + 1) % drainEvery == 0) {
                pipeline.drain();
                QCOMPARE(int(handled.size()), i + 1); // drain returns with all handled
            }
        }
        pipeline.drain();
    }
    QCOMPARE(int(handled.size()), items);
    for (int i = 0; i < items; ++i)
        QCOMPARE(handled[std::size_t(i)], i);
    QCOMPARE(int(released.size()), items);
    QVERIFY(!releasedElsewhere);
    for (Item *item : released)
        delete item;
}

void RowPipelineTest::failureIsRethrownAndStopsTheHandling()
{
    std::vector<int> handled;
    int releasedCount = 0;
    RowPipeline pipeline(
        [&](void *item) {
            const int n = static_cast<Item *>(item)->number;
            if (n == 5)
                throw std::runtime_error("full");
            handled.push_back(n);
        },
        [&](void *item) {
            ++releasedCount;
            delete static_cast<Item *>(item);
        });
    // The handler may already have failed while these pushes go on; push must not throw, as the
    // error is expected from drain().
    for (int i = 0; i < 10; ++i)
        pipeline.push(new Item{i});
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, pipeline.drain());
    QVERIFY(pipeline.failed());
    QCOMPARE(handled, (std::vector<int>{0, 1, 2, 3, 4}));
    // Five handled, the one that threw and the four skipped after it: each is released, or the
    // skipped items would leak.
    QCOMPARE(releasedCount, 10);
    QVERIFY_THROWS_EXCEPTION(std::runtime_error, pipeline.drain()); // and again: nothing goes on quietly
}

void RowPipelineTest::destroyedUndrainedReleasesEverything()
{
    int releasedCount = 0;
    {
        RowPipeline pipeline([](void *) { std::this_thread::sleep_for(std::chrono::microseconds(5)); },
                             [&](void *item) {
                                 ++releasedCount;
                                 delete static_cast<Item *>(item);
                             });
        for (int i = 0; i < 2500; ++i)
            pipeline.push(new Item{i});
    }
    // No drain() came first, so the destructor has to account for the whole 2500.
    QCOMPARE(releasedCount, 2500);
}

QTEST_GUILESS_MAIN(RowPipelineTest)
#include "RowPipelineTest.moc"
