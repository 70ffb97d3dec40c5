/* Owned or borrowed byte buffers of collection items. */
#include "data.h"

#include <stdlib.h>

void quorvexDataReset(quorvexData *data) {
	data->ptr = NULL;
	data->allocated = 0;
	data->used = 0;
}

uint8_t *quorvexDataMalloc(quorvexData *data, uint32_t bytesNeeded) {
	// Growing does not keep the old bytes: the block is freed before the new one is allocated, so
	// pointers into it become invalid.
	if (data->allocated > 0 && data->allocated < bytesNeeded) {
		free(data->ptr);
		data->ptr = NULL;
		data->allocated = 0;
	}
	if (data->allocated == 0) {
		data->ptr = (uint8_t *)malloc(bytesNeeded > 0 ? bytesNeeded : 1);
		if (data->ptr != NULL) {
			data->allocated = bytesNeeded;
		}
	}
	return data->ptr;
}

void quorvexDataFree(quorvexData *data) {
	// Ownership is decided by allocated, not ptr, so a pointer into a memory image is dropped
	// without being freed.
	if (data->allocated > 0) {
		free(data->ptr);
	}
	quorvexDataReset(data);
}
