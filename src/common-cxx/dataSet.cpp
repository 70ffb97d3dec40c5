/* Initialisation, freeing and reload of the data set base. */
#include "dataSet.h"

#include <stdlib.h>
#include <string.h>

#include "image.h"

// Frees nothing, so it is meant for a fresh block: the reload calls it straight after malloc,
// before init can read any field.
void quorvexDataSetReset(quorvexDataSetBase *dataSet) {
	memset(dataSet->fileName, 0, sizeof(dataSet->fileName));
	memset(dataSet->masterFileName, 0, sizeof(dataSet->masterFileName));
	dataSet->memoryToFree = NULL;
	dataSet->image = NULL;
	dataSet->isInMemory = false;
	quorvexFilePoolReset(&dataSet->filePool);
	dataSet->handle = NULL;
	dataSet->available = NULL;
	dataSet->uniqueHeaders = NULL;
	dataSet->overridable = NULL;
	dataSet->indexPropertyProfile = NULL;
	dataSet->config = NULL;
	dataSet->uniqueUserAgentHeaderIndex = 0;
}

quorvexStatusCode quorvexDataSetInitFromFile(quorvexDataSetBase *dataSet, const char *fileName,
	int64_t bytesToCompare) {
	if (fileName == NULL) {
		return STATUS_NULL_POINTER;
	}
	size_t length = strlen(fileName);
	// The terminator counts too: a name of 259 characters takes 260 bytes and still fits.
	if (length + 1 > QUORVEX_FILE_MAX_PATH) {
		return STATUS_FILE_PATH_TOO_LONG;
	}
	memcpy(dataSet->masterFileName, fileName, length + 1);
	const quorvexConfigBase *config = dataSet->config;
	// Without a configuration the master is used directly. Both names are then equal, which is how
	// quorvexDataSetFree knows not to delete the file.
	if (config == NULL || !config->useTempFile) {
		memcpy(dataSet->fileName, fileName, length + 1);
		return STATUS_SUCCESS;
	}
	// A successful search has already written the copy's path into fileName; when reuse is off or
	// nothing matches, control falls through to making a new copy.
	if (config->reuseTempFile && quorvexFileGetExistingTempFile(dataSet->masterFileName,
			config->tempDirectories, config->tempDirectoryCount, bytesToCompare,
			dataSet->fileName)) {
		return STATUS_SUCCESS;
	}
	return quorvexFileCreateTempFile(dataSet->masterFileName, config->tempDirectories,
		config->tempDirectoryCount, dataSet->fileName);
}

quorvexStatusCode quorvexDataSetInitInMemory(quorvexDataSetBase *dataSet,
	const quorvexMemoryReader *reader) {
	if (dataSet->config != NULL && dataSet->config->freeData) {
		// The start of the block is kept, not a reading position, because free accepts only the
		// address that was allocated. Without freeData the memory stays the caller's and must
		// outlive the data set.
		dataSet->memoryToFree = reader->startByte;
	}
	dataSet->isInMemory = true;
	return STATUS_SUCCESS;
}

quorvexStatusCode quorvexDataSetInitProperties(quorvexDataSetBase *dataSet,
	const quorvexPropertiesRequired *properties, void *state,
	quorvexPropertiesGetMethod getPropertyName,
	quorvexEvidencePropertiesGetMethod getEvidenceProperties) {
	dataSet->available = quorvexPropertiesCreate(properties, state, getPropertyName,
		getEvidenceProperties);
	if (dataSet->available == NULL || dataSet->available->count == 0) {
		return STATUS_REQUIRED_PROPERTIES_NOT_FOUND;
	}
	// The first entry that fails decides the status. An evidence block with capacity 3 but only 2
	// indexes is rejected, so a partly filled block never reaches detection.
	for (uint32_t i = 0; i < dataSet->available->count; i++) {
		const quorvexPropertyAvailable *entry = &dataSet->available->items[i];
		if (entry->name.data.ptr == NULL) {
			return STATUS_COLLECTION_ITEM_FAILED;
		}
		if (entry->evidenceProperties == NULL) {
			return STATUS_INSUFFICIENT_MEMORY;
		}
		if (entry->evidenceProperties->count != entry->evidenceProperties->capacity) {
			return STATUS_COLLECTION_ITEM_FAILED;
		}
	}
	return STATUS_SUCCESS;
}

quorvexStatusCode quorvexDataSetInitHeaders(quorvexDataSetBase *dataSet, void *state,
	quorvexHeadersGetMethod getHeaderUniqueId, quorvexException *exception) {
	bool upper = dataSet->config != NULL && dataSet->config->useUpperPrefixHeaders;
	dataSet->uniqueHeaders = quorvexHeadersCreate(upper, state, getHeaderUniqueId, exception);
	// Only a null result counts as failure here. The exception is not tested, so callers have to
	// check it as well, as quorvexDataSetReload does after init.
	return dataSet->uniqueHeaders == NULL ? STATUS_BAD_DATA_FORMAT : STATUS_SUCCESS;
}

// The block itself is not freed, that is left to the engine. The configuration is read again at
// the end, so the engine must keep it valid until this returns.
void quorvexDataSetFree(quorvexDataSetBase *dataSet) {
	quorvexIndicesPropertyProfileFree(dataSet->indexPropertyProfile);
	dataSet->indexPropertyProfile = NULL;
	quorvexHeadersFree(dataSet->uniqueHeaders);
	dataSet->uniqueHeaders = NULL;
	quorvexOverridePropertiesFree(dataSet->overridable);
	dataSet->overridable = NULL;
	quorvexPropertiesFree(dataSet->available);
	dataSet->available = NULL;
	quorvexFilePoolRelease(&dataSet->filePool);
	free(dataSet->memoryToFree);
	dataSet->memoryToFree = NULL;
	quorvexImageFree(dataSet->image);
	dataSet->image = NULL;
	/* The working copy goes unless it is the master or a reused copy another engine
	 * still reads; the pool's lock was given up just above. */
	if (dataSet->config != NULL && dataSet->config->useTempFile &&
		dataSet->fileName[0] != '\0' &&
		strcmp(dataSet->fileName, dataSet->masterFileName) != 0) {
		quorvexFileDeleteIfUnused(dataSet->fileName);
	}
}

// Each non-null result needs one quorvexDataSetRelease, or the data set can never be freed after a
// reload replaces it.
quorvexDataSetBase *quorvexDataSetGet(quorvexResourceManager *manager) {
	quorvexResourceHandle *handle = quorvexResourceHandleIncUse(manager);
	return handle == NULL ? NULL : (quorvexDataSetBase *)handle->resource;
}

void quorvexDataSetRelease(quorvexDataSetBase *dataSet) {
	// The count is dropped through the handle stored in the data set, not through the manager, so
	// a request that began before a reload releases the old set and not the new one.
	quorvexResourceHandleDecUse(dataSet->handle);
}

quorvexStatusCode quorvexDataSetReload(quorvexResourceManager *manager, size_t dataSetSize,
	quorvexDataSetInitMethod init, void *state, quorvexException *exception) {
	// This reference keeps the active data set alive while init reads its configuration and
	// available properties, even if another thread replaces it meanwhile.
	quorvexResourceHandle *activeHandle = quorvexResourceHandleIncUse(manager);
	if (activeHandle == NULL) {
		return STATUS_NULL_POINTER;
	}
	quorvexDataSetBase *active = (quorvexDataSetBase *)activeHandle->resource;
	quorvexPropertiesRequired properties = { NULL, 0, NULL, active->available };
	quorvexStatusCode status = STATUS_SUCCESS;
	quorvexDataSetBase *dataSet = (quorvexDataSetBase *)malloc(dataSetSize);
	if (dataSet == NULL) {
		status = STATUS_INSUFFICIENT_MEMORY;
	}
	else {
		quorvexDataSetReset(dataSet);
		status = init(dataSet, active->config, &properties, state, exception);
		if (status == STATUS_SUCCESS && QUORVEX_EXCEPTION_FAILED(exception)) {
			status = exception->status;
		}
		if (status != STATUS_SUCCESS) {
			free(dataSet);
		}
		else {
			// The handle field starts as null from the reset and is filled in by the replacement,
			// so a null afterwards means that no handle was made and the new set was not put into
			// service.
			quorvexResourceReplace(manager, dataSet, &dataSet->handle);
			if (dataSet->handle == NULL) {
				/* Never active: freed with the engine's own free function. */
				activeHandle->freeResource(dataSet);
				status = STATUS_INSUFFICIENT_MEMORY;
			}
		}
	}
	// Released on every path once the active set's fields and handle are no longer needed. After a
	// successful swap this may be the last reference, and the old data set is then freed here.
	quorvexResourceHandleDecUse(activeHandle);
	return status;
}
