// Symbol tables: interning names and nodes so that each exists once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "inpfake.h"

using inpfake::Circuit;

TEST(InpSymtab, BucketCountsFollowTheCardCount)
{
    SymbolTables *tables = inp_new_tables(17);
    EXPECT_EQ(tables->nameBucketCount, 5);
    EXPECT_EQ(tables->termBucketCount, 17);
    for (Model *m : tables->defaultModels)
        EXPECT_EQ(m, nullptr);
    inp_free_tables(tables);
    tables = inp_new_tables(0);  // still usable
    EXPECT_GE(tables->termBucketCount, 1);
    char *name = dup_string("x");
    EXPECT_EQ(inp_insert_name(&name, tables), OK);
    inp_remove_name(name, tables);
    inp_free_tables(tables);
    EXPECT_EQ(inp_hash("ab", 10), ('a' + 'b') % 10);
}

TEST(InpSymtab, InterningGivesTheSameString)
{
    SymbolTables *tables = inp_new_tables(8);
    char *first = dup_string("r1");
    EXPECT_EQ(inp_insert_name(&first, tables), OK);
    char *second = dup_string("r1");
    EXPECT_EQ(inp_insert_name(&second, tables), E_EXISTS);  // the copy is freed
    EXPECT_EQ(first, second);
    char *again = first;
    EXPECT_EQ(inp_insert_name(&again, tables), E_EXISTS);  // the stored string itself stays
    EXPECT_EQ(again, first);
    char *other = dup_string("R1");  // names are compared exactly
    EXPECT_EQ(inp_insert_name(&other, tables), OK);
    EXPECT_NE(other, first);

    // removal is by identity: an equal string that is not the stored one removes nothing
    char probe[] = "r1";
    inp_remove_name(probe, tables);
    char *third = dup_string("r1");
    EXPECT_EQ(inp_insert_name(&third, tables), E_EXISTS);
    inp_remove_name(first, tables);
    inp_remove_name(other, tables);
    char *fresh = dup_string("r1");
    EXPECT_EQ(inp_insert_name(&fresh, tables), OK);
    inp_remove_name(fresh, tables);
    inp_free_tables(tables);
}

TEST_F(Circuit, TerminalsAreMadeOnce)
{
    char *a = dup_string("a");
    CircuitNode *nodeA = nullptr;
    EXPECT_EQ(inp_insert_term(ckt, &a, tables, &nodeA), OK);
    ASSERT_NE(nodeA, nullptr);
    EXPECT_EQ(nodeA->name, a);
    char *again = dup_string("a");
    CircuitNode *same = nullptr;
    EXPECT_EQ(inp_insert_term(ckt, &again, tables, &same), E_EXISTS);
    EXPECT_EQ(same, nodeA);
    EXPECT_EQ(again, a);

    char *zero = dup_string("0");
    CircuitNode *ground = nullptr;
    EXPECT_EQ(inp_insert_ground(ckt, &zero, tables, &ground), OK);
    ASSERT_NE(ground, nullptr);
    EXPECT_EQ(ground->number, 0);

    // a node the simulator made itself is entered under its name
    CircuitNode made = {};
    CircuitNode *given = &made;
    char *branch = dup_string("v1#branch");
    EXPECT_EQ(inp_insert_node(ckt, &branch, tables, &given), OK);
    char *branch2 = dup_string("v1#branch");
    CircuitNode *found = nullptr;
    EXPECT_EQ(inp_insert_node(ckt, &branch2, tables, &found), E_EXISTS);
    EXPECT_EQ(found, &made);
    inp_remove_term(branch, tables);
    EXPECT_EQ(node("v1#branch"), nullptr);
}

TEST_F(Circuit, InternInTheCurrentCircuit)
{
    EXPECT_EQ(inp_intern_name("x"), nullptr);  // no current circuit
    LoadedCircuit current = {};
    current.symbols = tables;
    ft_curckt = &current;
    char *first = inp_intern_name("vin");
    EXPECT_STREQ(first, "vin");
    EXPECT_EQ(inp_intern_name("vin"), first);
    ft_curckt = nullptr;
}

// Tables sized for one card take 20,000 names and nodes: every one is found again after the
// buckets have grown, a repeated name gives the stored string, and no chain grows long even for
// names that differ only in their digits.
TEST_F(Circuit, TablesGrowAndKeepEveryEntry)
{
    const int count = 20000;
    SymbolTables *small = inp_new_tables(1);
    std::vector<char *> names, terms;
    std::vector<CircuitNode *> nodes;
    for (int k = 1; k <= count; k++) {
        char *name = dup_string(("r" + std::to_string(k)).c_str());
        ASSERT_EQ(inp_insert_name(&name, small), OK) << k;
        names.push_back(name);
        char *term = dup_string(("n" + std::to_string(k)).c_str());
        CircuitNode *node = nullptr;
        ASSERT_EQ(inp_insert_term(ckt, &term, small, &node), OK) << k;
        terms.push_back(term);
        nodes.push_back(node);
    }
    EXPECT_GE(small->nameBucketCount, count);
    EXPECT_GE(small->termBucketCount, count);
    auto longest = [](auto **buckets, int bucketCount) {
        int most = 0;
        for (int i = 0; i < bucketCount; i++) {
            int length = 0;
            for (auto *e = buckets[i]; e; e = e->next)
                length++;
            most = std::max(most, length);
        }
        return most;
    };
    EXPECT_LE(longest(small->names, small->nameBucketCount), 12);
    EXPECT_LE(longest(small->terms, small->termBucketCount), 12);
    for (int k = 1; k <= count; k++) {
        char *again = dup_string(("r" + std::to_string(k)).c_str());
        ASSERT_EQ(inp_insert_name(&again, small), E_EXISTS) << k;
        EXPECT_EQ(again, names[k - 1]);
        EXPECT_EQ(inp_find_name(("r" + std::to_string(k)).c_str(), small), names[k - 1]);
        char *term = dup_string(("n" + std::to_string(k)).c_str());
        CircuitNode *node = nullptr;
        ASSERT_EQ(inp_insert_term(ckt, &term, small, &node), E_EXISTS) << k;
        EXPECT_EQ(term, terms[k - 1]);
        EXPECT_EQ(node, nodes[k - 1]);
    }
    EXPECT_EQ(inp_find_name("r0", small), nullptr);
    // removing every other name leaves the rest; a removed name enters anew
    for (int k = 1; k <= count; k += 2)
        inp_remove_name(names[k - 1], small);
    for (int k = 1; k <= count; k++) {
        char *again = dup_string(("r" + std::to_string(k)).c_str());
        EXPECT_EQ(inp_insert_name(&again, small), k % 2 ? OK : E_EXISTS) << k;
        names[k - 1] = again;
    }
    free_names(small);
}
