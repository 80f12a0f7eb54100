       ) T
 WHERE T.VISIVEL = 1