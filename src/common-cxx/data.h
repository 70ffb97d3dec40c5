/* A byte buffer that may or may not own its memory. Collections hand records to
 * callers through it: memory collections point into the image without owning
 * anything, file collections read the record into an owned, reusable buffer. */
#ifndef QUORVEX_DATA_H
#define QUORVEX_DATA_H

#include <stdint.h>

typedef struct quorvex_data_t {
	uint8_t *ptr;       /* the bytes, or null */
	uint32_t allocated; /* bytes owned by this buffer; 0 when ptr is not owned */
	uint32_t used;      /* bytes of ptr that hold the record */
} quorvexData;

/* Sets every field to the empty state. Does not free. */
void quorvexDataReset(quorvexData *data);

/* Makes the buffer able to hold bytesNeeded bytes, reusing an owned buffer that is
 * already large enough. Returns ptr, or null when the allocation failed (allocated is
 * then 0). A ptr that is not owned is replaced by a new owned block. */
uint8_t *quorvexDataMalloc(quorvexData *data, uint32_t bytesNeeded);

/* Frees the owned memory, if any, and empties the buffer. */
void quorvexDataFree(quorvexData *data);

#endif
