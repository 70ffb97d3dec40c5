/* A red-black tree of nodes embedded in their owners' records (the cache nodes).
 *
 * The tree allocates nothing: a node is initialised against its root, inserted and
 * deleted in place. Each root carries two sentinels: `root`, whose left child is the
 * top node, and `empty`, which stands for every absent child and is black. Keys are
 * signed 64-bit numbers and unique within a tree. The tree does no locking; its owner
 * serialises access (the cache holds the shard's mutex). */
#ifndef QUORVEX_TREE_H
#define QUORVEX_TREE_H

#include <stdint.h>

typedef struct quorvex_tree_root_t quorvexTreeRoot;
typedef struct quorvex_tree_node_t quorvexTreeNode;

struct quorvex_tree_node_t {
	int64_t key;
	quorvexTreeRoot *root;
	quorvexTreeNode *parent;
	quorvexTreeNode *left;  /* keys below key */
	quorvexTreeNode *right; /* keys above key */
	uint8_t colour;         /* 1 red, 0 black */
};

struct quorvex_tree_root_t {
	quorvexTreeNode root;  /* its left child is the top node */
	quorvexTreeNode empty; /* the absent child */
};

#define QUORVEX_TREE_RED 1
#define QUORVEX_TREE_BLACK 0

/* Sets up the sentinels of an empty tree. */
void quorvexTreeRootInit(quorvexTreeRoot *root);

/* Sets a node up to belong to the root's tree: key 0, no links, black. */
void quorvexTreeNodeInit(quorvexTreeNode *node, quorvexTreeRoot *root);

/* Inserts the node by its key; the key must not be in the tree already. */
void quorvexTreeInsert(quorvexTreeNode *node);

/* Removes the node, which must be in its tree. */
void quorvexTreeDelete(quorvexTreeNode *node);

/* Returns the node with the key, or null. */
quorvexTreeNode *quorvexTreeFind(quorvexTreeRoot *root, int64_t key);

#endif
