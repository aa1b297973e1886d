// Symbol tables of one parse: every simulator name and node name exists once, so the kernel
// can compare names by identity.
#include <cstring>

#include "input/inpckt.h"
#include "input/inpdefs.h"
#include "input/inpsim.h"
#include "kernel/vtmem.h"

SymbolTables *inp_new_tables(int cardCount)
{
    if (cardCount < 1)
        cardCount = 1;  // an empty deck still gets one bucket of each kind
    SymbolTables *tables = (SymbolTables *)vtmem_calloc(1, sizeof(SymbolTables));
    tables->nameBucketCount = cardCount / 4 + 1;
    tables->termBucketCount = cardCount;
    tables->names = (NameEntry **)vtmem_calloc((size_t)tables->nameBucketCount, sizeof(NameEntry *));
    tables->terms = (TermEntry **)vtmem_calloc((size_t)tables->termBucketCount, sizeof(TermEntry *));
    return tables;
}

void inp_free_tables(SymbolTables *tables)
{
    if (!tables)
        return;
    for (int i = 0; i < tables->nameBucketCount; i++) {
        NameEntry *entry = tables->names[i];
        while (entry) {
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

int inp_hash(const char *name, int bucketCount)
{
    unsigned sum = 0;
    for (const unsigned char *p = (const unsigned char *)name; *p; p++)
        sum += *p & 0x7f;
    return bucketCount > 0 ? (int)(sum % (unsigned)bucketCount) : 0;
}

// The caller's string is replaced by the stored one; a different string is freed.
static void take_stored(char **name, char *stored)
{
    if (*name != stored) {
        vtmem_free(name);
        *name = stored;
    }
}

ErrorCode inp_insert_name(char **name, SymbolTables *tables)
{
    int bucket = inp_hash(*name, tables->nameBucketCount);
    for (NameEntry *entry = tables->names[bucket]; entry; entry = entry->next) {
        if (strcmp(entry->name, *name) == 0) {
            take_stored(name, entry->name);
            return E_EXISTS;
        }
    }
    NameEntry *entry = (NameEntry *)vtmem_calloc(1, sizeof(NameEntry));
    entry->name = *name;
    entry->next = tables->names[bucket];
    tables->names[bucket] = entry;
    return OK;
}

char *inp_intern_name(const char *text)
{
    if (!text || !ft_curckt || !ft_curckt->symbols)
        return nullptr;
    char *name = dup_string(text);
    inp_insert_name(&name, ft_curckt->symbols);
    return name;
}

static TermEntry *find_term(const char *name, SymbolTables *tables)
{
    int bucket = inp_hash(name, tables->termBucketCount);
    for (TermEntry *entry = tables->terms[bucket]; entry; entry = entry->next)
        if (strcmp(entry->name, name) == 0)
            return entry;
    return nullptr;
}

static void enter_term(char *name, CircuitNode *node, SymbolTables *tables)
{
    int bucket = inp_hash(name, tables->termBucketCount);
    TermEntry *entry = (TermEntry *)vtmem_calloc(1, sizeof(TermEntry));
    entry->name = name;
    entry->node = node;
    entry->next = tables->terms[bucket];
    tables->terms[bucket] = entry;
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
    if (error && error != E_EXISTS)
        return error;
    enter_term(*name, made, tables);
    if (node)
        *node = made;
    return OK;
}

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

int inp_remove_name(char *name, SymbolTables *tables)
{
    if (!name || !tables)
        return 0;
    NameEntry **link = &tables->names[inp_hash(name, tables->nameBucketCount)];
    for (; *link; link = &(*link)->next) {
        if ((*link)->name == name) {
            NameEntry *entry = *link;
            *link = entry->next;
            vtmem_free(&entry->name);
            vtmem_free(&entry);
            break;
        }
    }
    return 0;
}

int inp_remove_term(char *name, SymbolTables *tables)
{
    if (!name || !tables)
        return 0;
    TermEntry **link = &tables->terms[inp_hash(name, tables->termBucketCount)];
    for (; *link; link = &(*link)->next) {
        if ((*link)->name == name) {
            TermEntry *entry = *link;
            *link = entry->next;
            vtmem_free(&entry->name);
            vtmem_free(&entry);
            break;
        }
    }
    return 0;
}
