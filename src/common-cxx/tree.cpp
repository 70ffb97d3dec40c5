/* The textbook red-black insertion and deletion over a sentinel root and a sentinel
 * empty node. Because the sentinel root's left child is the top node, replacing a
 * node in its parent needs no special case for the top. */
#include "tree.h"

#include <assert.h>
#include <stddef.h>

// Both macros go through the node's own root pointer, so they also work on the sentinels, which
// quorvexTreeRootInit points at their own root.
#define EMPTY(n) (&(n)->root->empty)
#define TOP(n) ((n)->root->root.left)

// Absent links point at the empty sentinel rather than null, so the algorithms can read the colour
// of a missing child or uncle without a test. The colour black also ends the upward loop of
// insertFixUp at the sentinel root.
void quorvexTreeNodeInit(quorvexTreeNode *node, quorvexTreeRoot *root) {
	node->key = 0;
	node->root = root;
	node->parent = &root->empty;
	node->left = &root->empty;
	node->right = &root->empty;
	node->colour = QUORVEX_TREE_BLACK;
}

/* Both sentinels start as a node outside the tree. */
void quorvexTreeRootInit(quorvexTreeRoot *root) {
	quorvexTreeNodeInit(&root->root, root);
	quorvexTreeNodeInit(&root->empty, root);
}

// Lifts x's right child y into x's place and hangs x on its left. The subtree between them moves
// from y's left to x's right, which keeps the key order. The right child must be a real node.
static void rotateLeft(quorvexTreeNode *x) {
	quorvexTreeNode *y = x->right;
	x->right = y->left;
	// The empty sentinel's parent must not be changed here: during a deletion it may hold the
	// position of x in deleteFixUp, which reads x->parent again after rotating.
	if (y->left != EMPTY(x)) {
		y->left->parent = x;
	}
	y->parent = x->parent;
	if (x == x->parent->left) {
		x->parent->left = y;
	}
	else {
		x->parent->right = y;
	}
	y->left = x;
	x->parent = y;
}

static void rotateRight(quorvexTreeNode *x) {
	quorvexTreeNode *y = x->left;
	x->left = y->right;
	if (y->right != EMPTY(x)) {
		y->right->parent = x;
	}
	y->parent = x->parent;
	// The sentinel root's right link stays empty, so the top node fails this test and is correctly
	// relinked as a left child.
	if (x == x->parent->right) {
		x->parent->right = y;
	}
	else {
		x->parent->left = y;
	}
	y->right = x;
	x->parent = y;
}

// Repairs a red node under a red parent. The grandparent is then a real node, because the top node
// is black whenever an insertion starts.
static void insertFixUp(quorvexTreeNode *z) {
	while (z->parent->colour == QUORVEX_TREE_RED) {
		quorvexTreeNode *grand = z->parent->parent;
		if (z->parent == grand->left) {
			quorvexTreeNode *uncle = grand->right;
			// With a red uncle, recolouring is enough locally, but the grandparent turns red and
			// may now clash with its own parent, so the loop moves up two levels.
			if (uncle->colour == QUORVEX_TREE_RED) {
				z->parent->colour = QUORVEX_TREE_BLACK;
				uncle->colour = QUORVEX_TREE_BLACK;
				grand->colour = QUORVEX_TREE_RED;
				z = grand;
			}
			else {
				// An inner child is first turned into an outer one, so that the single rotation at
				// the grandparent balances both sides.
				if (z == z->parent->right) {
					z = z->parent;
					rotateLeft(z);
				}
				z->parent->colour = QUORVEX_TREE_BLACK;
				z->parent->parent->colour = QUORVEX_TREE_RED;
				rotateRight(z->parent->parent);
			}
		}
		else {
			quorvexTreeNode *uncle = grand->left;
			if (uncle->colour == QUORVEX_TREE_RED) {
				z->parent->colour = QUORVEX_TREE_BLACK;
				uncle->colour = QUORVEX_TREE_BLACK;
				grand->colour = QUORVEX_TREE_RED;
				z = grand;
			}
			else {
				if (z == z->parent->left) {
					z = z->parent;
					rotateRight(z);
				}
				z->parent->colour = QUORVEX_TREE_BLACK;
				z->parent->parent->colour = QUORVEX_TREE_RED;
				rotateLeft(z->parent->parent);
			}
		}
	}
}

// Walks down to an absent child, links the node there as a red leaf and repairs the colours. The
// caller sets the key beforehand, and changing it while the node is in the tree would break the
// order.
void quorvexTreeInsert(quorvexTreeNode *node) {
	quorvexTreeRoot *root = node->root;
	quorvexTreeNode *parent = &root->root;
	quorvexTreeNode *current = root->root.left;
	while (current != &root->empty) {
		assert(node->key != current->key);
		parent = current;
		current = node->key < current->key ? current->left : current->right;
	}
	node->parent = parent;
	// The sentinel root's key is no real key, so an empty tree is tested for first. Otherwise key
	// 5 would compare with the sentinel's 0 and land on the right, where no search looks.
	if (parent == &root->root || node->key < parent->key) {
		parent->left = node;
	}
	else {
		parent->right = node;
	}
	node->left = &root->empty;
	node->right = &root->empty;
	node->colour = QUORVEX_TREE_RED;
	insertFixUp(node);
	// The fix-up can leave the top node red, either as the first node or after recolouring a
	// grandparent.
	root->root.left->colour = QUORVEX_TREE_BLACK;
}

/* Puts v in u's place under u's parent. */
static void transplant(quorvexTreeNode *u, quorvexTreeNode *v) {
	if (u == u->parent->left) {
		u->parent->left = v;
	}
	else {
		u->parent->right = v;
	}
	// Set even when v is the empty sentinel, since deleteFixUp climbs from that parent.
	v->parent = u->parent;
}

// The paths through x are one black node short. The loop moves the shortage up or settles it by
// rotation; a red x settles it by turning black at the end.
static void deleteFixUp(quorvexTreeNode *x) {
	while (x != TOP(x) && x->colour == QUORVEX_TREE_BLACK) {
		if (x == x->parent->left) {
			quorvexTreeNode *w = x->parent->right;
			// A red sibling is rotated above the parent, so that the new sibling is black and one
			// of the cases below applies.
			if (w->colour == QUORVEX_TREE_RED) {
				w->colour = QUORVEX_TREE_BLACK;
				x->parent->colour = QUORVEX_TREE_RED;
				rotateLeft(x->parent);
				w = x->parent->right;
			}
			// With no red child to borrow, the sibling turns red. Both sides are now equally
			// short, and the parent takes over the shortage.
			if (w->left->colour == QUORVEX_TREE_BLACK && w->right->colour == QUORVEX_TREE_BLACK) {
				w->colour = QUORVEX_TREE_RED;
				x = x->parent;
			}
			else {
				if (w->right->colour == QUORVEX_TREE_BLACK) {
					w->left->colour = QUORVEX_TREE_BLACK;
					w->colour = QUORVEX_TREE_RED;
					rotateRight(w);
					w = x->parent->right;
				}
				w->colour = x->parent->colour;
				x->parent->colour = QUORVEX_TREE_BLACK;
				w->right->colour = QUORVEX_TREE_BLACK;
				rotateLeft(x->parent);
				// The shortage is settled; moving to the top ends the loop.
				x = TOP(x);
			}
		}
		else {
			quorvexTreeNode *w = x->parent->left;
			if (w->colour == QUORVEX_TREE_RED) {
				w->colour = QUORVEX_TREE_BLACK;
				x->parent->colour = QUORVEX_TREE_RED;
				rotateRight(x->parent);
				w = x->parent->left;
			}
			if (w->right->colour == QUORVEX_TREE_BLACK && w->left->colour == QUORVEX_TREE_BLACK) {
				w->colour = QUORVEX_TREE_RED;
				x = x->parent;
			}
			else {
				if (w->left->colour == QUORVEX_TREE_BLACK) {
					w->right->colour = QUORVEX_TREE_BLACK;
					w->colour = QUORVEX_TREE_RED;
					rotateLeft(w);
					w = x->parent->left;
				}
				w->colour = x->parent->colour;
				x->parent->colour = QUORVEX_TREE_BLACK;
				w->left->colour = QUORVEX_TREE_BLACK;
				rotateRight(x->parent);
				x = TOP(x);
			}
		}
	}
	x->colour = QUORVEX_TREE_BLACK;
}

void quorvexTreeDelete(quorvexTreeNode *z) {
	quorvexTreeNode *empty = EMPTY(z);
	quorvexTreeNode *y = z;
	quorvexTreeNode *x;
	uint8_t removedColour = y->colour;
	if (z->left == empty) {
		x = z->right;
		transplant(z, z->right);
	}
	else if (z->right == empty) {
		x = z->left;
		transplant(z, z->left);
	}
	else {
		// With two children, z is replaced by its successor, the lowest node of its right subtree.
		// Nodes are relinked and no keys are copied, because each node is embedded in its owner's
		// record.
		y = z->right;
		while (y->left != empty) {
			y = y->left;
		}
		removedColour = y->colour;
		x = y->right;
		if (y->parent == z) {
			// Looks redundant for a real node, but x may be the empty sentinel, whose parent must
			// be y for the fix-up.
			x->parent = y;
		}
		else {
			transplant(y, y->right);
			y->right = z->right;
			y->right->parent = y;
		}
		transplant(z, y);
		y->left = z->left;
		y->left->parent = y;
		// y takes z's colour, so the balance is only disturbed at the place y left, and
		// removedColour holds y's former colour.
		y->colour = z->colour;
	}
	if (removedColour == QUORVEX_TREE_BLACK) {
		deleteFixUp(x);
	}
	/* The empty sentinel's parent was borrowed by the fix-up; put it back. */
	empty->parent = empty;
	// The key and root are kept, so the node can be inserted again without another init.
	z->parent = empty;
	z->left = empty;
	z->right = empty;
	z->colour = QUORVEX_TREE_BLACK;
}

quorvexTreeNode *quorvexTreeFind(quorvexTreeRoot *root, int64_t key) {
	quorvexTreeNode *current = root->root.left;
	while (current != &root->empty) {
		if (key == current->key) {
			return current;
		}
		current = key < current->key ? current->left : current->right;
	}
	return NULL;
}
