// Contradiction detection: the worked example through the command on a real database, then
// each rule on in-memory facts given in load order.
#include "scriva/bible_factory.h"

#include "scriva/bible/contradictions.h"

#include <gtest/gtest.h>

#include <utility>

using namespace varelix;
using namespace varelix::testing;
using namespace varelix::scriva::bible;
using nlohmann::json;

TEST(ScrivaContradictions, TheWorkedExampleGivesFiveRecordsInRuleOrder) {
    SessionFixture s;
    auto doc = make_document_id(s);
    auto t1 = make_time(s, doc, 10, "Prologue");
    auto t2 = make_time(s, doc, 20, "Chapter one");
    auto t3 = make_time(s, doc, 30, "Chapter two");
    auto t4 = make_time(s, doc, 40, "Epilogue");
    auto c = make_entity_id(s, {.name = "C"});
    auto p = make_entity_id(s, {.name = "P", .type = "location"});
    auto q = make_entity_id(s, {.name = "Q", .type = "location"});
    auto k = make_entity_id(s, {.name = "K", .type = "object"});
    auto e = make_entity_id(s, {.name = "E"});
    auto v = make_entity_id(s, {.name = "V", .type = "concept"});
    auto fact = [&](json input) { return make_fact(s, input)["id"].get<std::string>(); };
    auto hair = [&](std::string const& time, std::string const& value, bool transition = false) {
        return fact({{"entity_id", c}, {"fact_kind", "attribute"}, {"attribute_key", "hair"}, {"value_text", value},
                     {"narrative_time_id", time}, {"is_transition", transition}});
    };
    // The direction depends on the kind: for presence the entity is the character and the
    // reference a place, for possession the entity is the object and the reference its holder.
    auto ref = [&](std::string const& kind, std::string const& of, std::string const& time, std::string const& to) {
        return fact({{"entity_id", of}, {"fact_kind", kind}, {"value_ref_id", to}, {"narrative_time_id", time}});
    };
    auto event = [&](std::string const& time, bool transition) {
        return fact({{"entity_id", v}, {"fact_kind", "order"}, {"narrative_time_id", time}, {"is_transition", transition}});
    };
    // Neighbours in time are compared. Brown to brown is no change, brown at t2 to red at t3 is
    // the first record, and the transition to shaved at t3 stands between red and long, so that
    // last change is not reported.
    hair(t1, "brown");
    auto a2 = hair(t2, "brown");
    auto a3 = hair(t3, "red");
    hair(t3, "shaved", true);
    hair(t4, "long");
    // Three presences at the same time, in places P, Q and P. Each is compared with the one before
    // it, which gives two records; the first and third are never paired.
    auto p1 = ref("presence", c, t2, p);
    auto p2 = ref("presence", c, t2, q);
    auto p3 = ref("presence", c, t2, p);
    // The holder goes from C to C to E, so only the step from t2 to t3 is a contradiction.
    ref("possession", k, t1, c);
    auto k2 = ref("possession", k, t2, c);
    auto k3 = ref("possession", k, t3, e);
    // The transition at t3 marks when the event happens. The plain fact at t2 comes before it and
    // is reported; the one at t3 has the same story order and the one at t4 is later, so neither
    // counts.
    auto o2 = event(t2, false);
    auto o1 = event(t3, true);
    event(t3, false);
    event(t4, false);

    auto found = s.ok("cmd_scriva_detect_contradictions", {{"documentId", doc}});
    std::vector<std::pair<std::string, std::string>> pairs;
    for (auto const& record : found)
        pairs.emplace_back(record["fact_a"]["id"], record["fact_b"]["id"]);
    // The records come in blocks: attribute, presence, possession, then order. In the last pair
    // the earlier fact is fact_a and the transition is fact_b.
    EXPECT_EQ(pairs, (std::vector<std::pair<std::string, std::string>>{{a2, a3}, {p1, p2}, {p2, p3}, {k2, k3}, {o2, o1}}));
    // Fatal on a mismatch, since the checks below index records 0 and 4.
    ASSERT_EQ(found.size(), 5u);
    std::vector<std::string> keys;
    // The answer is an ordered_json, so the keys come out in the order they were written and that
    // order is part of what is checked.
    for (auto const& item : found[0].items())
        keys.push_back(item.key());
    EXPECT_EQ(keys, (std::vector<std::string>{"kind", "fact_a", "fact_b", "narrative_label_a", "narrative_label_b",
                                              "mention_id_a", "mention_id_b", "message_key"}));
    EXPECT_EQ(found[0]["kind"], "attribute");
    EXPECT_EQ(found[0]["narrative_label_a"], "Chapter one");
    EXPECT_EQ(found[0]["narrative_label_b"], "Chapter two");
    // The facts were created without any mention, and the key is still present with a null value.
    EXPECT_EQ(found[0]["mention_id_a"], nullptr);
    EXPECT_EQ(found[4]["message_key"], "scriva.bible.contradiction.order");

    // A blank id is taken as it stands and simply matches nothing; only the empty string is
    // refused.
    EXPECT_EQ(s.ok("cmd_scriva_detect_contradictions", {{"documentId", " "}}), nlohmann::ordered_json::array());
    EXPECT_EQ(s.error("cmd_scriva_detect_contradictions", {{"documentId", ""}}), invalid("empty document_id"));
}

namespace {

// A fact in load order: kind, entity, attribute key, value text, referenced entity, time,
// transition. The id is its name in the case.
struct F {
    std::string id;
    FactKind kind;
    std::string entity = "c";
    // The defaults put every fact in one group at one time, so a case spells out only what matters
    // to it. Facts of the other three kinds carry this key too, and it has no effect on the
    // results expected of them.
    std::optional<std::string> key = "hair";
    std::optional<std::string> value = std::nullopt;
    std::optional<std::string> ref = std::nullopt;
    // Must be an id built by three_times to count; "gone" in the table below is an id that matches
    // no time.
    std::optional<std::string> time = "t10";
    bool transition = false;
};

// The number in the id is also the story order: t10, t20 and t30 stand at 10, 20 and 30.
std::vector<NarrativeTime> three_times() {
    std::vector<NarrativeTime> times;
    for (int order : {10, 20, 30})
        times.push_back(NarrativeTime{.id = "t" + std::to_string(order),
                                      .document_id = "d",
                                      .label = "L" + std::to_string(order),
                                      .story_order = order,
                                      .narrative_order = std::nullopt,
                                      .description = std::nullopt,
                                      .created_at = 0,
                                      .updated_at = 0,
                                      .deleted_at = std::nullopt});
    return times;
}

// Calls the rules directly, without a database. The facts are handed over in the order given and
// are not sorted by time first, so a case can test what the finder does with that order itself.
std::vector<std::pair<std::string, std::string>> pairs_found(std::vector<F> const& facts) {
    std::vector<EntityFact> loaded;
    for (auto const& f : facts) {
        EntityFact fact;
        fact.id = f.id;
        fact.fact_kind = f.kind;
        fact.entity_id = f.entity;
        fact.attribute_key = f.key;
        fact.value_text = f.value;
        fact.value_ref_id = f.ref;
        fact.narrative_time_id = f.time;
        fact.is_transition = f.transition;
        loaded.push_back(fact);
    }
    std::vector<std::pair<std::string, std::string>> out;
    // Pairs are kept in the order the finder returns them, so a comparison with the expected list
    // checks order as well as content.
    for (auto const& c : find_contradictions(three_times(), loaded))
        out.emplace_back(c.fact_a.id, c.fact_b.id);
    return out;
}

using Pairs = std::vector<std::pair<std::string, std::string>>;
// Short names keep the tables narrow. S is possession because P is already presence; the strings
// "P" and "Q" in the cases are places.
constexpr auto A = FactKind::Attribute;
constexpr auto P = FactKind::Presence;
constexpr auto S = FactKind::Possession;
constexpr auto O = FactKind::Order;

} // namespace

TEST(ScrivaContradictions, EachRuleOnItsTableOfCases) {
    struct Case {
        char const* name;
        std::vector<F> facts;
        Pairs expected;
    };
    // Groups are sorted by story order, and facts of equal order keep their load order. So "late"
    // at t30, given first, is still reported after "early" at t10. A transition loaded before both
    // facts at t20 does not lie between them, and a/b is reported; in the possession case the
    // transition at t30 is loaded before e, so it does lie between c1 and e. A fact without a
    // value is skipped: a is compared with c, whose empty string differs from x.
    std::vector<Case> cases = {
        {"attribute: case and trailing space differ",
         {{.id = "a", .kind = A, .value = "brown"}, {.id = "b", .kind = A, .value = "Brown"},
          {.id = "c", .kind = A, .value = "Brown "}},
         {{"a", "b"}, {"b", "c"}}},
        {"attribute: keys hair and Hair are two groups",
         {{.id = "a", .kind = A, .value = "x"}, {.id = "b", .kind = A, .key = "Hair", .value = "y"}},
         {}},
        {"attribute: blank or absent key, or no time, takes no part",
         {{.id = "a", .kind = A, .value = "x"}, {.id = "b", .kind = A, .key = " ", .value = "y"},
          {.id = "c", .kind = A, .key = std::nullopt, .value = "y"},
          {.id = "d", .kind = A, .value = "y", .time = std::nullopt},
          {.id = "e", .kind = A, .value = "y", .time = "gone"}},
         {}},
        {"attribute: absent value skipped, empty value differs",
         {{.id = "a", .kind = A, .value = "x"}, {.id = "b", .kind = A}, {.id = "c", .kind = A, .value = ""}},
         {{"a", "c"}}},
        {"attribute: A B A gives two",
         {{.id = "a", .kind = A, .value = "A"}, {.id = "b", .kind = A, .value = "B"}, {.id = "c", .kind = A, .value = "A"}},
         {{"a", "b"}, {"b", "c"}}},
        {"attribute: a transition between differing values suppresses",
         {{.id = "a", .kind = A, .value = "x"}, {.id = "t", .kind = A, .value = "x", .transition = true},
          {.id = "b", .kind = A, .value = "y"}},
         {}},
        {"attribute: a transition created first at the same story order does not separate",
         {{.id = "t", .kind = A, .time = "t20", .transition = true}, {.id = "a", .kind = A, .value = "x", .time = "t20"},
          {.id = "b", .kind = A, .value = "y", .time = "t20"}},
         {{"a", "b"}}},
        {"attribute: the group is sorted by story order",
         {{.id = "late", .kind = A, .value = "y", .time = "t30"}, {.id = "early", .kind = A, .value = "x", .time = "t10"}},
         {{"early", "late"}}},
        {"presence: P Q P at one time gives two; other times and no place are ignored",
         {{.id = "p1", .kind = P, .ref = "P"}, {.id = "q", .kind = P, .ref = "Q"}, {.id = "p2", .kind = P, .ref = "P"},
          {.id = "elsewhere", .kind = P, .ref = "R", .time = "t20"}, {.id = "none", .kind = P}},
         {{"p1", "q"}, {"q", "p2"}}},
        {"possession: C C E gives one",
         {{.id = "c1", .kind = S, .ref = "C"}, {.id = "c2", .kind = S, .ref = "C", .time = "t20"},
          {.id = "e", .kind = S, .ref = "E", .time = "t30"}},
         {{"c2", "e"}}},
        {"possession: a transition before the change suppresses it",
         {{.id = "c1", .kind = S, .ref = "C"}, {.id = "t", .kind = S, .ref = "Z", .time = "t30", .transition = true},
          {.id = "e", .kind = S, .ref = "E", .time = "t30"}},
         {}},
        {"order: no transition gives nothing",
         {{.id = "a", .kind = O}, {.id = "b", .kind = O, .time = "t30"}},
         {}},
        {"order: the earliest transition is canonical; same order is not before",
         {{.id = "before", .kind = O}, {.id = "canon", .kind = O, .time = "t20", .transition = true},
          {.id = "same", .kind = O, .time = "t20"}, {.id = "later", .kind = O, .time = "t30", .transition = true}},
         {{"before", "canon"}}},
    };
    // The case name is printed on failure, as all the cases share this one check.
    for (auto const& c : cases)
        EXPECT_EQ(pairs_found(c.facts), c.expected) << c.name;
}

TEST(ScrivaContradictions, BlocksComeInRuleOrderAndGroupsInTheOrderTheyFirstAppear) {
    // The order facts are loaded first but expected last, which shows that the blocks follow the
    // rules and not the load order.
    std::vector<F> facts = {{.id = "o1", .kind = O}, {.id = "o2", .kind = O, .time = "t20", .transition = true}};
    // Many groups, so an order taken from a hash map would show.
    std::vector<std::string> entities;
    // 17 and 40 have no common factor, so the 40 names are all different and run 0, 17, 34, 11 and
    // so on. The order of first appearance is therefore neither numeric nor alphabetical.
    for (int i = 0; i < 40; ++i)
        entities.push_back("entity-" + std::to_string((i * 17) % 40));
    // All first facts are loaded before any second one. The two facts of a group lie 40 places
    // apart, and this loop alone fixes the order in which the groups appear.
    for (auto const& entity : entities)
        facts.push_back({.id = entity + "-a", .kind = A, .entity = entity, .value = "x"});
    for (auto const& entity : entities)
        facts.push_back({.id = entity + "-b", .kind = A, .entity = entity, .value = "y", .time = "t20"});
    Pairs expected;
    for (auto const& entity : entities)
        expected.emplace_back(entity + "-a", entity + "-b");
    expected.emplace_back("o1", "o2");
    EXPECT_EQ(pairs_found(facts), expected);
}
