// The four rules. Facts arrive in load order (story order of their time, then creation);
// groups keep that order, and a rule that needs chronology sorts a group stably.
#include "scriva/bible/contradictions.h"

#include "core/unicode_text.h"
#include "scriva/bible/facts.h"
#include "scriva/bible/narrative_times.h"

#include <algorithm>
#include <limits>
#include <string_view>
#include <unordered_map>

namespace varelix::scriva::bible {

namespace {

using TimesIndex = std::unordered_map<std::string, NarrativeTime const*>;
using Group = std::vector<EntityFact const*>;

// Groups in the order of their first member.
class Grouping {
public:
    // A new key gets the index its group is about to have, so keys A, B, A land in groups 0, 1, 0.
    // Groups hold pointers to the facts, whose vector must therefore stay alive and unchanged.
    void add(std::string const& key, EntityFact const& fact) {
        auto [it, fresh] = m_index.try_emplace(key, m_groups.size());
        if (fresh)
            m_groups.emplace_back();
        m_groups[it->second].push_back(&fact);
    }
    // Not const, because `walk_runs` sorts a group in place.
    std::vector<Group>& groups() { return m_groups; }

private:
    std::unordered_map<std::string, size_t> m_index;
    std::vector<Group> m_groups;
};

// A key made of two texts that cannot collide with another pair.
std::string pair_key(std::string_view a, std::string_view b) {
    // The length prefix marks where the first text ends: "ab" and "c" give "2:abc", while "a" and
    // "bc" give "1:abc".
    std::string key = std::to_string(a.size());
    key += ':';
    key += a;
    key += b;
    return key;
}

// A fact without a known time sorts last. Facts that passed `selected` have a known time, so the
// rules get a real order here.
int64_t fact_story_order(EntityFact const& fact, TimesIndex const& times) {
    if (fact.narrative_time_id)
        if (auto found = times.find(*fact.narrative_time_id); found != times.end())
            return found->second->story_order;
    return std::numeric_limits<int64_t>::max();
}

std::string_view message_key(FactKind kind) {
    // There is no default case, so compilers that check enum switches can point out a newly added
    // kind that has no key.
    switch (kind) {
    case FactKind::Attribute: return "scriva.bible.contradiction.attribute";
    case FactKind::Presence: return "scriva.bible.contradiction.presence";
    case FactKind::Possession: return "scriva.bible.contradiction.possession";
    case FactKind::Order: return "scriva.bible.contradiction.order";
    }
    return {};
}

// Empty when the fact has no time or the time is not in the index.
std::optional<std::string> label_of(EntityFact const& fact, TimesIndex const& times) {
    if (fact.narrative_time_id)
        if (auto found = times.find(*fact.narrative_time_id); found != times.end())
            return found->second->label;
    return std::nullopt;
}

// The rules pass the pair in a set order: the fact met first as `a`, or for the order rule the
// offending fact as `a` and the transition as `b`. The labels and mention ids follow that order.
Contradiction make_contradiction(FactKind kind, EntityFact const& a, EntityFact const& b, TimesIndex const& times) {
    return Contradiction{kind,
                         a,
                         b,
                         label_of(a, times),
                         label_of(b, times),
                         a.source_mention_id,
                         b.source_mention_id,
                         std::string(message_key(kind))};
}

// Each rule picks its facts with `selected`, groups them, and compares within a group, adding
// findings through `emit`. The object keeps a reference to the facts and pointers to the times, so
// both vectors must outlive it.
class Rules {
public:
    Rules(std::vector<NarrativeTime> const& times, std::vector<EntityFact> const& facts) : m_facts(facts) {
        for (auto const& time : times)
            m_times[time.id] = &time;
    }

    // The order of these calls is the order of the findings in the result. The list is moved out
    // at the end, so an object is good for one run.
    std::vector<Contradiction> run() {
        attribute();
        presence();
        possession();
        order();
        return std::move(m_found);
    }

private:
    // Facts with no time, or with one that was not loaded, take no part in any rule. This also
    // lets the rules dereference `narrative_time_id` without another check.
    bool selected(EntityFact const& fact, FactKind kind) const {
        return fact.fact_kind == kind && fact.narrative_time_id && m_times.contains(*fact.narrative_time_id);
    }

    void sort_by_story_order(Group& group) const {
        // Stable, so facts at the same point of the story keep their load order and the findings
        // come out the same each time.
        std::ranges::stable_sort(group, {}, [this](EntityFact const* f) { return fact_story_order(*f, m_times); });
    }

    void emit(FactKind kind, EntityFact const& a, EntityFact const& b) {
        m_found.push_back(make_contradiction(kind, a, b, m_times));
    }

    // A run between transitions: consecutive valued facts whose values differ are reported.
    template <typename ValueOf>
    void walk_runs(FactKind kind, Group& group, ValueOf value_of) {
        if (group.size() < 2)
            return;
        sort_by_story_order(group);
        // The last valued fact since the latest transition. Take red at 1, blue at 3, a transition
        // at 4 and green at 5: red and blue are reported, but green starts a new run and conflicts
        // with nothing.
        EntityFact const* reference = nullptr;
        for (auto const* fact : group) {
            // A transition explains a change, so it ends the run. Its own value is neither
            // compared nor kept as reference.
            if (fact->is_transition) {
                reference = nullptr;
                continue;
            }
            auto const& value = value_of(*fact);
            // A fact without a value is passed over and does not break the run, so its neighbours
            // are still compared.
            if (!value)
                continue;
            if (reference && *value_of(*reference) != *value)
                emit(kind, *reference, *fact);
            // Moves on even after a conflict, so red, blue, red yields two findings, one per
            // change.
            reference = fact;
        }
    }

    void attribute() {
        Grouping grouping;
        // Trimming serves only to rule out blank keys. The grouping uses the key as written, so
        // "eyes" and "Eyes" form separate groups.
        for (auto const& fact : m_facts)
            if (selected(fact, FactKind::Attribute) && fact.attribute_key &&
                !trim_white_space(*fact.attribute_key).empty())
                grouping.add(pair_key(fact.entity_id, *fact.attribute_key), fact);
        for (auto& group : grouping.groups())
            walk_runs(FactKind::Attribute, group, [](EntityFact const& f) -> auto const& { return f.value_text; });
    }

    void presence() {
        Grouping grouping;
        for (auto const& fact : m_facts)
            if (selected(fact, FactKind::Presence) && fact.value_ref_id)
                grouping.add(pair_key(fact.entity_id, *fact.narrative_time_id), fact);
        // Compares each pair at the same time, not just neighbours: references A, A, B give two
        // findings, and three different ones give three. Transitions are not exempt here, since
        // the rule does not look at that flag.
        for (auto const& group : grouping.groups())
            for (size_t i = 0; i < group.size(); ++i)
                for (size_t j = i + 1; j < group.size(); ++j)
                    if (*group[i]->value_ref_id != *group[j]->value_ref_id)
                        emit(FactKind::Presence, *group[i], *group[j]);
    }

    // Groups by entity alone, so the run follows one entity through successive `value_ref_id`
    // values; facts without one are skipped in the walk.
    void possession() {
        Grouping grouping;
        for (auto const& fact : m_facts)
            if (selected(fact, FactKind::Possession))
                grouping.add(fact.entity_id, fact);
        for (auto& group : grouping.groups())
            walk_runs(FactKind::Possession, group, [](EntityFact const& f) -> auto const& { return f.value_ref_id; });
    }

    void order() {
        Grouping grouping;
        for (auto const& fact : m_facts)
            if (selected(fact, FactKind::Order))
                grouping.add(fact.entity_id, fact);
        for (auto const& group : grouping.groups()) {
            // The earliest transition of the entity; on a tie the strict comparison keeps the one
            // loaded first. With transitions at 5 and 8 and plain facts at 3, 5 and 6, only the
            // fact at 3 is reported, against the transition at 5.
            EntityFact const* canonical = nullptr;
            for (auto const* fact : group)
                if (fact->is_transition &&
                    (!canonical || fact_story_order(*fact, m_times) < fact_story_order(*canonical, m_times)))
                    canonical = fact;
            // Without a transition there is no point to measure against, so the entity yields
            // nothing.
            if (!canonical)
                continue;
            auto canonical_order = fact_story_order(*canonical, m_times);
            for (auto const* fact : group)
                if (!fact->is_transition && fact_story_order(*fact, m_times) < canonical_order)
                    emit(FactKind::Order, *fact, *canonical);
        }
    }

    std::vector<EntityFact> const& m_facts;
    TimesIndex m_times;
    std::vector<Contradiction> m_found;
};

} // namespace

// Works on the given lists alone, without a database.
std::vector<Contradiction> find_contradictions(std::vector<NarrativeTime> const& times,
                                               std::vector<EntityFact> const& facts) {
    return Rules(times, facts).run();
}

std::expected<std::vector<Contradiction>, CommandError> detect_contradictions(db::TenantScopedConn& conn,
                                                                              std::string const& document_id) {
    // The false leaves deleted times out, and `selected` then drops the facts that refer to them.
    // An error from either load is returned as it is, and no rule runs on partial data.
    auto times = load_narrative_times(conn, document_id, false);
    if (!times)
        return std::unexpected(times.error());
    auto facts = load_document_facts(conn, document_id, false);
    if (!facts)
        return std::unexpected(facts.error());
    return find_contradictions(*times, *facts);
}

} // namespace varelix::scriva::bible
