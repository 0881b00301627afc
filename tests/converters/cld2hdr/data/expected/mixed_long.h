/*******************************************************************************
 * O S T R A K I N E   DSP header                                              *
 *******************************************************************************
 * dsp_code.h
 *-----------------------------------------------------------------------------*
 * https://www.pellwick.example                                                *
 * Questions: support@pellwick.example                                         *
 ******************************************************************************/

#ifndef __DSP_CODE_H__
#define __DSP_CODE_H__

#ifdef __cplusplus
extern "C" {
#endif

const unsigned long dspCode[] = 
{
	0x000000,	/* TYPE = P Memory */
	0x000100,	/* ADDR = 0x000100 */
	0x000002,	/* SIZE = 0x000002 */
	0x123456, 	/* 0x000100 */
	0xA1B2C3, 	/* 0x000101 */
	0x000001,	/* TYPE = X Memory */
	0x000010,	/* ADDR = 0x000010 */
	0x000003,	/* SIZE = 0x000003 */
	0x000001, 	/* 0x000010 */
	0x7FFFFF, 	/* 0x000011 */
	0xFF800000, 	/* 0x000012 */
	0x000002,	/* TYPE = Y Memory */
	0x000020,	/* ADDR = 0x000020 */
	0x000001,	/* SIZE = 0x000001 */
	0x000ABC, 	/* 0x000020 */
	0x000001,	/* TYPE = X Memory */
	0x000030,	/* ADDR = 0x000030 */
	0x000002,	/* SIZE = 0x000002 */
	0x222222, 	/* 0x000030 */
	0x444444, 	/* 0x000031 */
	0x000002,	/* TYPE = Y Memory */
	0x000030,	/* ADDR = 0x000030 */
	0x000002,	/* SIZE = 0x000002 */
	0x111111, 	/* 0x000030 */
	0x333333, 	/* 0x000031 */
	0x000001,	/* TYPE = X Memory */
	0x000040,	/* ADDR = 0x000040 */
	0x000002,	/* SIZE = 0x000002 */
	0x0000A1, 	/* 0x000040 */
	0x0000A3, 	/* 0x000041 */
	0x000002,	/* TYPE = Y Memory */
	0x000040,	/* ADDR = 0x000040 */
	0x000002,	/* SIZE = 0x000002 */
	0x0000A0, 	/* 0x000040 */
	0x0000A2, 	/* 0x000041 */
	0x000000,	/* TYPE = P Memory */
	0x000200,	/* ADDR = 0x000200 */
	0x000004,	/* SIZE = 0x000004 */
	0x0C0DE0, 	/* 0x000200 */
	0x0C0DE0, 	/* 0x000201 */
	0x0C0DE0, 	/* 0x000202 */
	0x0C0DE0, 	/* 0x000203 */
	0x000001,	/* TYPE = X Memory */
	0x000300,	/* ADDR = 0x000300 */
	0x000003,	/* SIZE = 0x000003 */
	0x00000B, 	/* 0x000300 */
	0x00000B, 	/* 0x000301 */
	0x00000B, 	/* 0x000302 */
	0x000002,	/* TYPE = Y Memory */
	0x000300,	/* ADDR = 0x000300 */
	0x000003,	/* SIZE = 0x000003 */
	0x00000A, 	/* 0x000300 */
	0x00000A, 	/* 0x000301 */
	0x00000A, 	/* 0x000302 */
	0x000003,	/* TYPE = End Memory */
	0x000040,	/* ADDR = 0x000040 */
	0x000001,	/* SIZE = 0x000001 */
};

const unsigned long dspCodeSize = 0x00000039;

#ifdef __cplusplus
}
#endif

/* DSP Symbol Constants */

#define DSPP_main                                          0x000040
#define DSPK_PI                                            0x000003
#define DSPX_buffer                                        0x000010
#define DSPY_coeffs                                        0x1234567
#define DSPL_longtable                                     0x000030
#define DSPP_loop                                          0x000041
#define DSPP_aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa  0x000001
#define DSPP_zzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzzz 0x000002
#define DSPY_                                              0xFFFFFF

#endif
