// Containers, 2D value types and scalar text conversions.
#include <ctl.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

using namespace ctl;

namespace {

// The explicit constructor gives each item an id by which the tests recognise it after a visit.
struct Item {
    int id;
    explicit Item(int i) : id(i) {}
};

// Visited (index or key, id) pairs of a runAll/run.
struct Visits {
    std::vector<std::pair<size_t, int>> v;
};

} // namespace

TEST(SpAry, IndexingAndVisitingStayInsideTheArray)
{
    SpAry<Item> a;
    Visits vis;
    a.runAll([&](size_t i, Sp<Item> p) { vis.v.push_back({i, p->id}); });
    EXPECT_TRUE(vis.v.empty());
    // An index without an element gives an empty pointer, so callers must test the result before
    // using it.
    EXPECT_FALSE(a[0]);

    for (int id : {10, 11, 12})
        a.add(makeSp<Item>(id));
    ASSERT_EQ(a.size(), 3u);
    EXPECT_EQ(a[1]->id, 11);
    EXPECT_FALSE(a[a.size()]);
    // The largest index, where a bounds test that adds 1 would wrap.
    EXPECT_FALSE(a[SIZE_MAX]);

    a.runAll([&](size_t i, Sp<Item> p) { vis.v.push_back({i, p->id}); });
    EXPECT_EQ(vis.v, (std::vector<std::pair<size_t, int>>{{0, 10}, {1, 11}, {2, 12}}));

    vis.v.clear();
    // Three items have the indexes 0 to 2, so 3 is refused and the callback is not called.
    EXPECT_FALSE(a.run(3, [&](size_t i, Sp<Item> p) { vis.v.push_back({i, p->id}); }));
    EXPECT_TRUE(vis.v.empty());
    EXPECT_TRUE(a.run(2, [&](size_t i, Sp<Item> p) { vis.v.push_back({i, p->id}); }));
    EXPECT_EQ(vis.v, (std::vector<std::pair<size_t, int>>{{2, 12}}));
}

TEST(SpAry, CallbackObjectsAndReferenceRelease)
{
    // The object form of the visitor: runAll and run call the override, and the object collects
    // the visits across calls.
    struct Cbk : public SpAry<Item>::CallBK {
        Visits vis;
        void run(size_t idx, Sp<Item> p) override { vis.v.push_back({idx, p->id}); }
    } cbk;
    SpAry<Item> a;
    Sp<Item> p = makeSp<Item>(7);
    a.add(p);
    a.add(makeSp<Item>(8));
    a.runAll(cbk);
    EXPECT_FALSE(a.run(5, cbk));
    EXPECT_TRUE(a.run(0, cbk));
    // Two visits come from runAll and the last from run(0). The refused run(5) adds none.
    EXPECT_EQ(cbk.vis.v, (std::vector<std::pair<size_t, int>>{{0, 7}, {1, 8}, {0, 7}}));

    // The array holds references, never copies; clear() drops them.
    EXPECT_EQ(p.use_count(), 2);
    // Copying the array copies its pointers and not the items. The count of p goes from 2 to 3,
    // and then back to 1 once a is cleared and b has dropped its first entry.
    SpAry<Item> b(a);
    EXPECT_EQ(p.use_count(), 3);
    EXPECT_EQ(b[0].get(), p.get());
    a.clear();
    // getAry gives access to the array's own storage, so erasing there changes b itself.
    b.getAry().erase(b.getAry().begin());
    EXPECT_EQ(p.use_count(), 1);
    EXPECT_EQ(b.size(), 1u);
    EXPECT_EQ(b.all()[0]->id, 8);
}

TEST(SpMap, KeysAreExactAndVisitedInByteOrder)
{
    SpMap<Item> m;
    Sp<Item> p1 = makeSp<Item>(1), p2 = makeSp<Item>(2);
    m.store("a", p1);
    // A second store under the same key replaces the first, which releases p1 and leaves its count
    // at 1. The map therefore ends with three keys and not four.
    m.store("a", p2);
    m.store("B", makeSp<Item>(3));
    m.store("", makeSp<Item>(4));
    ASSERT_EQ(m.size(), 3u);
    EXPECT_EQ(m.lookup("a"), p2);
    EXPECT_EQ(p1.use_count(), 1);
    EXPECT_FALSE(m.lookup("A"));
    EXPECT_FALSE(m.lookup("a "));
    EXPECT_EQ(m.lookup("")->id, 4);

    std::vector<std::pair<string, int>> seen;
    m.runAll([&](const string& k, Sp<Item> p) { seen.push_back({k, p->id}); });
    // The order follows the bytes of the keys and not the order of storing: the empty key first,
    // then "B" (0x42) before "a" (0x61).
    EXPECT_EQ(seen, (std::vector<std::pair<string, int>>{{"", 4}, {"B", 3}, {"a", 2}}));

    seen.clear();
    // Keys differ by case, so "b" finds nothing and the callback stays unused.
    EXPECT_FALSE(m.run("b", [&](const string& k, Sp<Item> p) { seen.push_back({k, p->id}); }));
    EXPECT_TRUE(m.run("B", [&](const string& k, Sp<Item> p) { seen.push_back({k, p->id}); }));
    EXPECT_EQ(seen, (std::vector<std::pair<string, int>>{{"B", 3}}));

    struct Cbk : public SpMap<Item>::CallBK {
        std::vector<string> keys;
        void run(const string& k, Sp<Item>) override { keys.push_back(k); }
    } cbk;
    m.runAll(cbk);
    EXPECT_FALSE(m.run("zz", cbk));
    EXPECT_TRUE(m.run("a", cbk));
    // The first three keys come from runAll and the last from run("a"). The unknown key adds
    // nothing.
    EXPECT_EQ(cbk.keys, (std::vector<string>{"", "B", "a", "a"}));

    // The old entry must be gone afterwards: getKeys replaces the list and does not add to it.
    std::vector<string> keys{"stale"};
    m.getKeys(keys);
    EXPECT_EQ(keys, (std::vector<string>{"", "B", "a"}));
    m.clear();
    m.getKeys(keys);
    EXPECT_TRUE(keys.empty());
    EXPECT_FALSE(m.lookup("a"));
}

TEST(SafeAry, CheckedReadWriteAndVisit)
{
    SafeAry<int> a;
    // A value that is not in the array, so that a failed getAt can be seen to leave its output
    // alone.
    int d = 42;
    EXPECT_FALSE(a.getAt(0, d));
    EXPECT_EQ(d, 42);
    for (int v : {5, 6, 7})
        a.add(v);
    EXPECT_FALSE(a.getAt(a.size(), d));
    EXPECT_EQ(d, 42);
    EXPECT_TRUE(a.getAt(2, d));
    EXPECT_EQ(d, 7);

    EXPECT_FALSE(a.setAt(3, 99));
    EXPECT_TRUE(a.setAt(0, 50));
    // The visitor gets a reference, so its changes land in the array: 50 + 0, 6 + 100 and 7 + 200.
    a.runAll([](size_t i, int& v) { v += (int)i * 100; });
    EXPECT_EQ(a.getAry(), (std::vector<int>{50, 106, 207}));
    a.clear();
    EXPECT_EQ(a.size(), 0u);
}

TEST(ValueTypes, RectCornersSizeAndCenter)
{
    TRect r(TPos(1, 2), TSize(3, 4));
    EXPECT_EQ(r.pos0, TPos(1, 2));
    EXPECT_EQ(r.pos1, TPos(4, 6));
    EXPECT_EQ(r.getSize(), TSize(3, 4));
    // With the corners given in reverse order the size is still 3 by 4 and not negative.
    TRect swapped(r.pos1, r.pos0);
    EXPECT_EQ(swapped.getSize(), TSize(3, 4));
    EXPECT_EQ(TRect(1, 2, 4, 6), r);
    // The middle of the corners: (1 + 4) / 2 = 2.5 and (2 + 6) / 2 = 4.
    EXPECT_EQ(r.getCenter(), TPos(2.5f, 4));
    EXPECT_EQ(TRect().pos1, TPos(0, 0));
    EXPECT_EQ(r.toStr(), "1,2,4,6");
}

TEST(ValueTypes, PositionArithmetic)
{
    TPos p(1, 2);
    EXPECT_EQ(p + TPos(3, 5), TPos(4, 7));
    EXPECT_EQ(p - TPos(3, 5), TPos(-2, -3));
    p += TPos(1, 1);
    EXPECT_EQ(p, TPos(2, 3));
    p -= TPos(0.5f, 1);
    EXPECT_EQ(p, TPos(1.5f, 2));
    p *= 2;
    EXPECT_EQ(p, TPos(3, 4));
    // Unlike + and -, which leave p as it is, this operator changes p and returns a reference to
    // it. Using it inside a larger expression therefore alters the operand.
    TPos& r = p * 0.5f; // scales in place
    EXPECT_EQ(&r, &p);
    EXPECT_EQ(p, TPos(1.5f, 2));
    EXPECT_EQ(p.toStr(), "1.5,2");
    EXPECT_EQ(TSize(640, 480).toStr(), "640,480");
    EXPECT_FALSE(TSize(1, 2) == TSize(2, 1));
}

TEST(Conversions, NumbersToText)
{
    EXPECT_EQ(v2s(2.5f), "2.5");
    // Six significant digits are kept, so a float with more of them does not survive a trip
    // through text exactly.
    EXPECT_EQ(v2s(1234567.0f), "1.23457e+06");
    EXPECT_EQ(v2s(-3), "-3");
    // The largest size_t in full: 64 bits on arm64/x86-64, 32 on armeabi-v7a.
    EXPECT_EQ(v2s(SIZE_MAX), sizeof(size_t) == 8 ? "18446744073709551615" : "4294967295");
    EXPECT_EQ(v2s(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(v2hex(255L), "ff");
    EXPECT_EQ(v2hex((std::uintptr_t)0x55aa01), "55aa01");
    EXPECT_EQ(v2hex(0), "0");
    int x = 0;
    string sPtr = v2hex(&x);
    EXPECT_EQ(sPtr.substr(0, 2), "0x"); // pointers keep the stream's pointer form
}

TEST(Conversions, TextToNumbers)
{
    struct Case {
        string s;
        bool isOK;
        float f;
    };
    // Leading blanks are skipped and text after the number is ignored. 1e50 is a well-formed
    // number but beyond the float range of about 3.4e38, so it counts as a failure.
    const Case cases[] = {
        {"  2.5abc", true, 2.5f}, {"-1e3", true, -1000.0f}, {"7", true, 7.0f},
        {"", false, 0},           {"abc", false, 0},        {"  ", false, 0},
        {"1e50", false, 0},
    };
    for (const Case& c : cases) {
        float f = -1;
        EXPECT_EQ(s2v(c.s, f), c.isOK) << c.s;
        // The value is compared only after a success. The test makes no promise about what a
        // failed conversion leaves in f.
        if (c.isOK) {
            EXPECT_EQ(f, c.f) << c.s;
        }
    }
    size_t n = 0;
    // Reading stops at the blank, so the second number is ignored.
    EXPECT_TRUE(s2v("12 34", n));
    EXPECT_EQ(n, 12u);
    EXPECT_FALSE(s2v("x12", n));
}

TEST(Conversions, DegreesToRadians)
{
    EXPECT_EQ(deg2rad(180.0f), (float)M_PI);
    EXPECT_EQ(deg2rad(0.0f), 0.0f);
    // Compared with a tolerance of a few float steps, since the rounding may differ from that of
    // the expected value. The two cases above must match exactly.
    EXPECT_FLOAT_EQ(deg2rad(-90.0f), -(float)(M_PI / 2));
}
