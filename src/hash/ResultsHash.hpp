/* Results of one Hash detection: owns the core results record (which holds the data
 * set it was made from) and a share of the engine's resource manager, so it stays
 * usable after reloads and after the engine is destroyed. Adds the match
 * diagnostics of each result and the route trace. One thread at a time. */
#ifndef QUORVEX_RESULTS_HASH_HPP
#define QUORVEX_RESULTS_HASH_HPP

#include <cstdint>
#include <memory>
#include <string>
#include <vector>
#include "hash.h"
#include "resultsHash.h"
#include "ResultsDeviceDetection.hpp"

namespace Quorvex::DeviceDetection::Hash {

class ResultsHash : public ResultsDeviceDetection {
public:
	struct ResultsFree {
		void operator()(quorvexResultsHash *results) const noexcept;
	};
	using CoreResults = std::unique_ptr<quorvexResultsHash, ResultsFree>;

	/* Takes ownership of the core results. */
	ResultsHash(CoreResults results, std::shared_ptr<quorvexResourceManager> manager);

	std::string getDeviceId() override;
	int getUserAgents() override;
	std::string getUserAgent(int index) override;
	/* The device id of the result at the index; empty when out of range. */
	std::string getDeviceId(uint32_t resultIndex);

	/* Sums over the results in use (0 without results). */
	int getDifference();
	int getDrift();
	int getIterations();
	int getMatchedNodes();
	/* The value of the result at the index; 0 when out of range. */
	int getDifference(uint32_t resultIndex);
	int getDrift(uint32_t resultIndex);
	/* The largest method of the results, or that of one result. */
	int getMethod();
	int getMethod(uint32_t resultIndex);
	/* The trace texts of the results in result order. */
	std::string getTrace();

	/* The core record, owned by this object. */
	quorvexResultsHash *getResults() const { return results.get(); }

protected:
	void fetchValues(int requiredPropertyIndex, std::vector<std::string> &values) override;
	bool hasValuesFor(int requiredPropertyIndex) override;
	const char *noValueMessageFor(int32_t reason) override;
	int32_t noValueReasonFor(int requiredPropertyIndex) override;

private:
	CoreResults results;
	int hardwareProfileIndex;
};

}

#endif
