select codigo_empresa,
       razao_social,
       cidade,
       uf
  from korva_fis.empresa
 where korva.permissao_empresa(empresa.codigo_empresa) = 1