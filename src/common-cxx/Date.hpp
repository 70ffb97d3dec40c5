/* A calendar date as the data file header records it: the published date of the
 * data and the date a newer file is expected. A plain copyable value. */
#ifndef QUORVEX_DATE_HPP
#define QUORVEX_DATE_HPP

#include <cstdint>

namespace Quorvex::Common {

class Date {
public:
	Date() = default;
	Date(int16_t year, uint8_t month, uint8_t day) : year(year), month(month), day(day) {}
	int getYear() const { return year; }
	int getMonth() const { return month; }
	int getDay() const { return day; }

private:
	int16_t year = 0;
	uint8_t month = 0;
	uint8_t day = 0;
};

}

#endif
