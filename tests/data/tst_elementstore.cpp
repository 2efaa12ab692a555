// Element stores of large blocks and of a shared arena hold their values through copies,
// resizes and the release of their neighbours.

#include "data/ElementStore.h"

#include <QtTest>

#include <memory>
#include <vector>

namespace {

// A value for element i of store s that no other element or store holds.
qint32 valueOf(int s, quint32 i)
{
    return qint32(i * 7 + 1) ^ (s << 28);
}

std::vector<qint32> valuesOf(int s, quint32 n)
{
    std::vector<qint32> values(n);
    for (quint32 i = 0; i < n; ++i)
        values[i] = valueOf(s, i);
    return values;
}

// The first element that differs from the values of s, or -1.
qint64 firstDifference(const ElementStore<qint32> &store, int s, quint32 n)
{
    if (store.size() != n || (n > 0 && !store.data()))
        return 0;
    for (quint32 i = 0; i < n; ++i)
        if (store[i] != valueOf(s, i))
            return i;
    return -1;
}

} // namespace

class TestElementStore : public QObject
{
    Q_OBJECT

private slots:
    // Copies under, at and above the large-block size, with tails of every kind: the copy
    // holds the values; it shrinks keeping its leading values and grows with zeros after them.
    void copiesAndResizes_data()
    {
        QTest::addColumn<quint32>("count");
        const quint32 large = quint32(kLargeBlockBytes / sizeof(qint32));
        QTest::newRow("small") << 1000u;
        QTest::newRow("just under a large block") << large - 1;
        QTest::newRow("a large block") << large;
        QTest::newRow("a short tail of small pages") << large + 1000;
        QTest::newRow("a long tail on a huge page") << large + large / 2 + 17;
        QTest::newRow("many huge pages") << 9 * large + 3;
    }
    void copiesAndResizes()
    {
        QFETCH(quint32, count);
        const std::vector<qint32> values = valuesOf(1, count);
        std::unique_ptr<ElementStore<qint32>> store(ElementStore<qint32>::create(values.data(), count));
        QVERIFY(store);
        QCOMPARE(firstDifference(*store, 1, count), -1);

        QVERIFY(store->resize(count - 1));
        QCOMPARE(firstDifference(*store, 1, count - 1), -1);
        QVERIFY(store->resize(count + 5000));
        QCOMPARE(store->size(), count + 5000);
        for (quint32 i = 0; i < count - 1; ++i)
            if ((*store)[i] != values[i])
                QFAIL(qPrintable(QStringLiteral("element %1 changed in the resizes").arg(i)));
        for (quint32 i = count - 1; i < count + 5000; ++i)
            if ((*store)[i] != 0)
                QFAIL(qPrintable(QStringLiteral("new element %1 is not zero").arg(i)));
        QVERIFY(store->resize(0));
        QVERIFY(!store->hasElements());
    }

    // Stores made together in one arena, of sizes that leave parts sharing pages: each keeps
    // its values while its neighbours go, shrink or grow; a store the arena has no room for
    // gets memory of its own.
    void arenaPartsStandAlone()
    {
        const std::vector<quint32> sizes = {1000, 300001, 1, 700003, 5000, 250000, 4099};
        size_t room = 0;
        for (const quint32 n : sizes)
            room += StoreArena::roomFor(n * sizeof(qint32));
        std::vector<std::unique_ptr<ElementStore<qint32>>> stores;
        {
            StoreArena arena(room);
            for (size_t s = 0; s < sizes.size(); ++s)
                stores.emplace_back(ElementStore<qint32>::createUninitialised(sizes[s], false, &arena));
            // No room left: memory of its own.
            stores.emplace_back(ElementStore<qint32>::createUninitialised(2000, true, &arena));
        }
        for (size_t s = 0; s < stores.size(); ++s) {
            QVERIFY(stores[s] && stores[s]->hasElements());
            for (quint32 i = 0; i < stores[s]->size(); ++i)
                (*stores[s])[i] = valueOf(int(s), i);
        }
        const auto others = [&](size_t gone) {
            for (size_t s = 0; s < stores.size(); ++s) {
                if (s == gone || !stores[s])
                    continue;
                const qint64 at = firstDifference(*stores[s], int(s), stores[s]->size());
                if (at != -1)
                    return QStringLiteral("store %1 changed at %2 when store %3 went").arg(s).arg(at).arg(gone);
            }
            return QString();
        };
        // Going in an order that leaves every part with neighbours on both sides for a while.
        for (const size_t gone : {size_t(1), size_t(3), size_t(5), size_t(0)}) {
            stores[gone].reset();
            const QString changed = others(gone);
            QVERIFY2(changed.isEmpty(), qPrintable(changed));
        }
        QVERIFY(stores[2]->resize(3000)); // moves out of the arena
        for (quint32 i = 1; i < 3000; ++i)
            QCOMPARE((*stores[2])[i], 0);
        QCOMPARE((*stores[2])[0], valueOf(2, 0));
        QVERIFY(stores[4]->resize(10)); // stays
        QCOMPARE(firstDifference(*stores[4], 4, 10), -1);
        QCOMPARE(firstDifference(*stores[6], 6, sizes[6]), -1);
    }
};

QTEST_APPLESS_MAIN(TestElementStore)
#include "tst_elementstore.moc"
