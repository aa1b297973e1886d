// Symbol tables of one parse: every simulator name and node name exists once, so the kernel
// can compare names by identity.
#include <cstdint>
#include <cstring>

#include "base/vtmem.h"
#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"

// Keeps two chained hash tables for a parse, one for names and one for node terms, so that equal
// strings end up as one stored pointer. The insert functions look a string up first: on a hit the
// caller's string is freed and its pointer redirected to the stored one, on a miss the string
// itself becomes the entry's, without a copy. Lookup and linking share one bucket choice, and the
// bucket array is rebuilt when entries outnumber buckets. Freeing the tables leaves the strings
// alive unless the variant that also frees names is used.
SymbolTables *inp_new_tables(int cardCount)
{
    if (cardCount < 1)
        cardCount = 1;  // an empty deck still gets one bucket of each kind
    SymbolTables *tables = (SymbolTables *)vtmem_calloc(1, sizeof(SymbolTables));
    // A deck of 100 cards starts with 26 name buckets and 100 term buckets; the + 1 keeps the
    // count above zero, since it is later a divisor.
    tables->nameBucketCount = cardCount / 4 + 1;
    tables->termBucketCount = cardCount;
    tables->names = (NameEntry **)vtmem_calloc((size_t)tables->nameBucketCount, sizeof(NameEntry *));
    tables->terms = (TermEntry **)vtmem_calloc((size_t)tables->termBucketCount, sizeof(TermEntry *));
    return tables;
}

// Name pointers held elsewhere stay valid afterwards, because only the entries, the bucket arrays
// and the record are freed.
void inp_free_tables(SymbolTables *tables)
{
    if (!tables)
        return;
    for (int i = 0; i < tables->nameBucketCount; i++) {
        NameEntry *entry = tables->names[i];
        while (entry) {
            // The link lives inside the entry, so it is read before the entry is freed.
            NameEntry *next = entry->next;
            vtmem_free(&entry);
            entry = next;
        }
    }
    for (int i = 0; i < tables->termBucketCount; i++) {
        TermEntry *entry = tables->terms[i];
        while (entry) {
            TermEntry *next = entry->next;
            vtmem_free(&entry);
            entry = next;
        }
    }
    vtmem_free(&tables->names);
    vtmem_free(&tables->terms);
    vtmem_free(&tables);
}

// The strings are reachable only through the entries, so they go first. Each string must belong to
// one entry only, as every entry's string is freed.
void inp_free_tables_and_names(SymbolTables *tables)
{
    if (!tables)
        return;
    for (int i = 0; i < tables->nameBucketCount; i++)
        for (NameEntry *e = tables->names[i]; e; e = e->next)
            vtmem_free(&e->name);
    for (int i = 0; i < tables->termBucketCount; i++)
        for (TermEntry *e = tables->terms[i]; e; e = e->next)
            vtmem_free(&e->name);
    inp_free_tables(tables);
}

// Order of characters does not count: "ab" sums to 97 + 98 = 195, bucket 5 of 10, and so does
// "ba". A count of zero or less gives 0.
int inp_hash(const char *name, int bucketCount)
{
    unsigned sum = 0;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++)
        sum += *p & 0x7f;
    return bucketCount > 0 ? (int)(sum % (unsigned)bucketCount) : 0;
}

// The tables' own bucket choice: the character sum above piles names that differ only in
// their digits (r1 ... r100000) into a few buckets; this spreads them.
static int bucket_of(const char *name, int bucketCount)
{
    // Multiplying after each byte makes a character's position matter; the unsigned arithmetic
    // wraps by design of the type.
    uint32_t hash = 2166136261u;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++) {
        hash ^= *p;
        hash *= 16777619u;
    }
    // There is no guard against zero here: the tables start with at least one bucket of each kind
    // and only grow.
    return (int)(hash % (uint32_t)bucketCount);
}

template <typename Entry> static Entry *find_entry(Entry **buckets, int bucketCount, const char *name)
{
    // Only one chain is searched, so an entry must sit in the bucket computed for the current
    // bucket count. The comparison is case-sensitive.
    for (Entry *entry = buckets[bucket_of(name, bucketCount)]; entry; entry = entry->next)
        if (strcmp(entry->name, name) == 0)
            return entry;
    return nullptr;
}

// Links a new entry and, once the entries outnumber the buckets, spreads them over about twice
// as many, so that chains stay short whatever the deck's card count said.
template <typename Entry>
static void link_entry(Entry *entry, Entry ***buckets, int32_t *bucketCount, int32_t *entryCount)
{
    int bucket = bucket_of(entry->name, *bucketCount);
    entry->next = (*buckets)[bucket];
    (*buckets)[bucket] = entry;
    // The fifth entry in 4 buckets triggers growth to 9. The upper bound stops growth while
    // doubling still fits in 32 bits.
    if (++*entryCount <= *bucketCount || *bucketCount > (1 << 28))
        return;
    int32_t grown = *bucketCount * 2 + 1;
    Entry **spread = (Entry **)vtmem_calloc((size_t)grown, sizeof(Entry *));
    for (int i = 0; i < *bucketCount; i++) {
        Entry *at = (*buckets)[i];
        while (at) {
            Entry *next = at->next;
            // A bucket depends on the bucket count, so each entry is hashed again. Entries are
            // relinked, not copied, and keep their addresses.
            int b = bucket_of(at->name, grown);
            at->next = spread[b];
            spread[b] = at;
            at = next;
        }
    }
    vtmem_free(buckets);
    *buckets = spread;
    *bucketCount = grown;
}

// Unlinks and frees the entry whose string is this very string, with the string.
template <typename Entry>
static void unlink_entry(char *name, Entry **buckets, int bucketCount, int32_t *entryCount)
{
    // Holding the address of the pointer that leads to the entry lets the chain's head and its
    // later entries be unlinked the same way.
    for (Entry **link = &buckets[bucket_of(name, bucketCount)]; *link; link = &(*link)->next) {
        // Identity is compared, not content: an equal string at another address removes nothing.
        if ((*link)->name == name) {
            Entry *entry = *link;
            *link = entry->next;
            vtmem_free(&entry->name);
            vtmem_free(&entry);
            --*entryCount;
            return;
        }
    }
}

// The caller's string is replaced by the stored one; a different string is freed.
static void take_stored(char **name, char *stored)
{
    // A caller may pass the stored string itself, which must not be freed.
    if (*name != stored) {
        vtmem_free(name);
        *name = stored;
    }
}

char *inp_find_name(const char *name, SymbolTables *tables)
{
    NameEntry *entry = find_entry(tables->names, tables->nameBucketCount, name);
    return entry ? entry->name : nullptr;
}

// On OK the table takes over the caller's heap string; on E_EXISTS that string is gone and *name
// is the stored one. Either way *name is the pointer to keep.
ErrorCode inp_insert_name(char **name, SymbolTables *tables)
{
    if (NameEntry *entry = find_entry(tables->names, tables->nameBucketCount, *name)) {
        take_stored(name, entry->name);
        return E_EXISTS;
    }
    NameEntry *entry = (NameEntry *)vtmem_calloc(1, sizeof(NameEntry));
    entry->name = *name;
    link_entry(entry, &tables->names, &tables->nameBucketCount, &tables->nameCount);
    return OK;
}

char *inp_intern_name(const char *text)
{
    if (!text || !ft_curckt || !ft_curckt->symbols)
        return nullptr;
    // The insertion may free its argument, so a duplicate is handed in and the caller keeps its
    // own text.
    char *name = dup_string(text);
    inp_insert_name(&name, ft_curckt->symbols);
    return name;
}

static TermEntry *find_term(const char *name, SymbolTables *tables)
{
    return find_entry(tables->terms, tables->termBucketCount, name);
}

// Does not look for duplicates; callers must have searched for the name first.
static void enter_term(char *name, CircuitNode *node, SymbolTables *tables)
{
    TermEntry *entry = (TermEntry *)vtmem_calloc(1, sizeof(TermEntry));
    entry->name = name;
    entry->node = node;
    link_entry(entry, &tables->terms, &tables->termBucketCount, &tables->termCount);
}

ErrorCode inp_insert_term(SimCircuit *ckt, char **name, SymbolTables *tables, CircuitNode **node)
{
    if (TermEntry *entry = find_term(*name, tables)) {
        take_stored(name, entry->name);
        if (node)
            *node = entry->node;
        return E_EXISTS;
    }
    CircuitNode *made = nullptr;
    ErrorCode error = inp_sim()->newNode(ckt, &made, *name);
    // Nothing has been entered yet, so the string still belongs to the caller.
    if (error)
        return error;
    enter_term(*name, made, tables);
    if (node)
        *node = made;
    return OK;
}

ErrorCode inp_insert_ground(SimCircuit *ckt, char **name, SymbolTables *tables, CircuitNode **node)
{
    if (TermEntry *entry = find_term(*name, tables)) {
        take_stored(name, entry->name);
        if (node)
            *node = entry->node;
        return E_EXISTS;
    }
    CircuitNode *made = nullptr;
    ErrorCode error = inp_sim()->groundNode(ckt, &made, *name);
    // The kernel may already have its ground node while this name is new to the table; the name is
    // then entered with the node it handed back.
    if (error && error != E_EXISTS)
        return error;
    enter_term(*name, made, tables);
    if (node)
        *node = made;
    return OK;
}

// Creates nothing in the circuit: *node is input on a miss and output on a hit, so the pointer
// must not be null.
ErrorCode inp_insert_node(SimCircuit *ckt, char **name, SymbolTables *tables, CircuitNode **node)
{
    (void)ckt;
    if (TermEntry *entry = find_term(*name, tables)) {
        take_stored(name, entry->name);
        *node = entry->node;
        return E_EXISTS;
    }
    enter_term(*name, *node, tables);
    return OK;
}

// The stored string is freed with its entry, so no one may use that pointer afterwards. The result
// is 0 even when nothing matched.
int inp_remove_name(char *name, SymbolTables *tables)
{
    if (name && tables)
        unlink_entry(name, tables->names, tables->nameBucketCount, &tables->nameCount);
    return 0;
}

int inp_remove_term(char *name, SymbolTables *tables)
{
    if (name && tables)
        unlink_entry(name, tables->terms, tables->termBucketCount, &tables->termCount);
    return 0;
}
